// Picking through the desktop's own colour picker, where the screen cannot be read back.
#pragma once

#include <gtk/gtk.h>

// Asks the desktop for one pick; its answer makes the colour current and stores it as a
// release does. The label reads "Sampling..." until the pick ends.
void start_portal_pick ();

// Closes the pending pick and returns the eyedropper to idle, storing nothing.
void cancel_portal_pick ();

// A pick still pending when the window goes is closed: its answer, if any, changes nothing.
void on_window_destroy (GtkWidget *widget, gpointer user_data);
