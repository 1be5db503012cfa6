// The press-and-hold eyedropper: samples the screen pixel under the pointer while held.
#pragma once

#include <gtk/gtk.h>

gboolean on_eyedropper_button_press (GtkWidget *widget, GdkEventButton *event, gpointer user_data);
// Activation of the eyedropper: a whole click, Space or Enter, the accessibility click action.
void on_eyedropper_clicked (GtkButton *button, gpointer user_data);
// A pick still pending when the window goes is closed: its answer, if any, changes nothing.
void on_window_destroy (GtkWidget *widget, gpointer user_data);
gboolean on_motion_notify (GtkWidget *widget, GdkEventMotion *event, gpointer user_data);
gboolean on_button_release (GtkWidget *widget, GdkEventButton *event, gpointer user_data);

// Makes the colour of the screen pixel under the pointer current; a failed read changes
// nothing and gives false.
bool sample_colour_at_pointer ();
