// Widgets that look and behave as GTK's own and tell assistive technology more: a swatch
// button that is checked while its swatch is selected, a slider that says its value once.
#pragma once

#include <gtk/gtk.h>

// A button, drawn and clicked as any other, presented as a radio button: checked while it is
// the selected swatch (state.selected_swatch).
GtkWidget *swatch_button_new ();

// Tells assistive technology whether the swatch button is checked now, when that has changed
// since it last told.
void notify_swatch_checked (GtkWidget *button, bool checked);

// The eyedropper's button with its idle label, as gtk_button_new_with_label makes it. Its
// accessible name is "Sample colour" while it shows that label, and the label it shows
// otherwise ("Sampling...").
GtkWidget *eyedropper_button_new ();

// A notification for assistive technology alone, child of parent; nothing is drawn. Each
// state change to showing has a screen reader say its name.
AtkObject *notice_new (AtkObject *parent);

// A scale as gtk_scale_new_with_range makes it, whose accessible description is only the one
// given to it: GTK's own reports the drawn value there, so a screen reader says it twice.
GtkWidget *channel_slider_new (GtkOrientation orientation, double min, double max, double step);
