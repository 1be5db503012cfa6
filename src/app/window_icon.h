// The window's icon, built into the program.
#pragma once

#include <gtk/gtk.h>

// Gives the window the program's icon at the sizes a task bar and a window switcher show
// (16, 24, 32, 48 and 64 px), rendered from data/huevane.svg when the program was built: no
// icon theme is looked up and no image is decoded.
void set_window_icon (GtkWindow *window);
