// The eyedropper: the way it takes colours from the screen, chosen once for the display.
#pragma once

#include <gtk/gtk.h>

// Connects the eyedropper's button for the way this display allows: press and hold where the
// screen can be read back (a key or an assistive technology samples once), the desktop's own
// picker where it cannot.
void connect_eyedropper_button (GtkWidget *button);
