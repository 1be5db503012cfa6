// Keeping a copied readout on the clipboard after the window has closed, where the desktop
// would lose it otherwise.
#pragma once

#include <gtk/gtk.h>

// The session's clipboard manager on KDE Plasma, by its name on the session bus.
inline constexpr const char *klipper_bus_name = "org.kde.klipper";

// Watches, from now on, for what decides whether the text must outlive the window, and when
// `window` closes while the program still owns the clipboard and the desktop cannot keep the
// text, keeps the program serving it until another client owns the clipboard or a clipboard
// manager has taken it. Where that is, nothing else changes: a start meanwhile activates this
// program, which shows its window again.
void keep_clipboard_after_close (GtkApplication *app, GtkWidget *window);
