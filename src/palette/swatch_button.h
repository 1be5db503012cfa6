// A swatch's button: drawn and clicked as any other button, presented to assistive technology
// as a radio button, checked while its swatch is the selected one.
#pragma once

#include <gtk/gtk.h>

GtkWidget *swatch_button_new ();

// Whether the button's swatch is the selected one. A change is told to assistive technology
// when the button's accessible exists; one made later reads it from the button.
void swatch_button_set_checked (GtkWidget *button, bool checked);
