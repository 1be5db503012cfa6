// The eyedropper where the screen cannot be read back: the desktop's own picker picks, asked
// through the portal client, and the eyedropper's button starts and ends the pick.
#pragma once

#include <gtk/gtk.h>

// The press starts nothing: the picker takes the whole pointer as soon as it shows, and
// would take this press's own release as the pick. It only notes a double or triple click.
gboolean on_eyedropper_press_for_desktop_picker (GtkWidget *widget, GdkEventButton *event,
                                                 gpointer user_data);
// Activation (a whole click, Space or Enter, the accessibility click action) starts a pick, or
// ends the one under way.
void on_eyedropper_clicked_for_desktop_picker (GtkButton *button, gpointer user_data);
// A pick still pending when the window goes is closed: its answer, if any, changes nothing.
void on_window_destroy_end_pick (GtkWidget *widget, gpointer user_data);
