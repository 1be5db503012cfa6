// Keeping a copied readout on the clipboard after the window has closed, where the desktop
// would lose it otherwise.
#pragma once

#include <gtk/gtk.h>

// On Xwayland, watches from now on for what decides whether the text must outlive the window.
// When `window` closes while the program owns the clipboard, the X server is Xwayland, nobody
// owns CLIPBOARD_MANAGER and Klipper is on the session bus, the program goes on serving the
// clipboard until another client owns it, a clipboard manager has taken the text, or Klipper
// has left the bus. A start meanwhile reaches this program, which builds its window again.
void keep_clipboard_after_close (GtkApplication *app, GtkWidget *window);
