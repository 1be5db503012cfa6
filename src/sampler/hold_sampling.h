// Press and hold: the eyedropper grabs the pointer and samples the screen pixel under it on
// every motion until the primary button is released, which keeps the colour.
#pragma once

#include <gtk/gtk.h>

gboolean on_eyedropper_button_press (GtkWidget *widget, GdkEventButton *event, gpointer user_data);
gboolean on_motion_notify (GtkWidget *widget, GdkEventMotion *event, gpointer user_data);
gboolean on_button_release (GtkWidget *widget, GdkEventButton *event, gpointer user_data);
