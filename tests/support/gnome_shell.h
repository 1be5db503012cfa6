// What only GNOME Shell's driver gives (scripts/with-gnome.sh), beside the desktop vocabulary
// of desktop.h that gnome_shell.cpp implements: the shell's Eval and its Xwayland.
#pragma once

#include <optional>
#include <string>

#include "desktop.h"

namespace gnome_shell
{

// Runs JavaScript in the shell (org.gnome.Shell.Eval) and returns the script's value as JSON;
// none when the shell refused the call or the script threw. Ends the test program when the
// shell cannot be reached at all.
std::optional<std::string> eval (const std::string &script);

// The window with the title once the shell shows it; none if none came in time.
std::optional<desktop::Window> wait_for_window_titled (const std::string &title,
                                                       int timeout_ms = desktop::deadline_ms);

// True while the shell's Xwayland runs: the one started with this desktop's XAUTHORITY.
bool xwayland_running ();

} // namespace gnome_shell
