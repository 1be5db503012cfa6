// The swatches' focus mark: a dark line beside a light one, so that a keyboard user sees which
// swatch has the focus whatever its colour.
#pragma once

#include <gtk/gtk.h>

// Has the swatch button draw the mark over its own look while it shows the keyboard focus
// (gtk_widget_has_visible_focus), inside the selected swatch's ring; without the focus it looks
// as it would without the mark.
void add_swatch_focus_mark (GtkWidget *button);
