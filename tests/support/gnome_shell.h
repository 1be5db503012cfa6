// What only GNOME Shell's driver gives (scripts/with-gnome.sh), beside the desktop vocabulary
// of desktop.h that gnome_shell.cpp implements: the shell's Eval, its Xwayland, and X11 windows
// of known colours.
#pragma once

#include <optional>
#include <string>

#include "desktop.h"
#include "screen.h"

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

// An X11 window filled with one colour, through the shell's Xwayland, titled so that tests
// find it. Its frame's top left is put at where's; once constructed, the shell shows it and
// its bottom right corner shows its colour, or one a step off in a channel (`shown`).
struct ColourWindow
{
  std::string title;
  desktop::Window managed;
  desk::Rect where;
  Rgb shown{ -1, -1, -1 }; // the colour on the screen, which may be a channel off by one
  ColourWindow (desk::Rect where, Rgb colour);
  ~ColourWindow ();
  ColourWindow (const ColourWindow &) = delete;
  ColourWindow &operator= (const ColourWindow &) = delete;

private:
  desk::ColourWindow window_;
};

} // namespace gnome_shell
