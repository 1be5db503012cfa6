// A GNOME Shell desktop (scripts/with-gnome.sh) acted on from outside as a person at the desk
// would: pointer and keys through a virtual input device of the shell's seat, the windows as
// the shell sees them, the screen as the shell captures it, and windows of known colours.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "accessible.h"
#include "screen.h"

namespace gnome_shell
{

// Why there is no shell to drive ("" when there is one): the desktop script could not start
// it on this machine, or the session bus has no shell with Eval.
std::string unavailable ();

// Runs JavaScript in the shell (org.gnome.Shell.Eval) and returns the script's value as JSON;
// none when the shell refused the call or the script threw. Ends the test program when the
// shell cannot be reached at all.
std::optional<std::string> eval (const std::string &script);

// Virtual devices of the shell's seat, made on first use and kept for the process: a button
// pressed on one device is released on the same one. Buttons are 1 (primary) to 3; keys are
// Clutter key names without "KEY_" ("space", "Escape", "Return").
void move_pointer (int x, int y);
void press_button (int button);
void release_button (int button);
// A press and a release at (x, y), held for hold_ms as a person holds a click.
void click_at (int x, int y, int hold_ms = 60);
void key (const std::string &name);

// A window as the shell sees it.
struct Window
{
  std::uint64_t id = 0; // the shell's window id, stable while the window lives
  pid_t pid = -1;
  std::string title;
  std::string wm_class;
  std::string gtk_application_id; // "" when the toolkit sets none
  bool x11 = false;               // shown through Xwayland
  bool above = false;             // keep-above, as the shell holds it
  bool focused = false;
  int stacking = -1;  // place in the stacking order, 0 at the bottom
  desk::Rect frame;   // the window as its decorations bound it
  desk::Rect surface; // the client's whole surface, client-side shadows included
};

// Every window the shell manages, bottom of the stack first.
std::vector<Window> windows ();
// The process's window once the shell shows it, first frame drawn; none if none came in time.
std::optional<Window> wait_for_window (pid_t pid, int timeout_ms = 15000);
// The window with the title once the shell shows it; none if none came in time.
std::optional<Window> wait_for_window_titled (const std::string &title, int timeout_ms = 15000);
// The window now, by its id; none once it has gone.
std::optional<Window> window (std::uint64_t id);
// Activates the window as a click on it in the overview does: raised and focused.
void activate (std::uint64_t id);
// Moves the window's frame to (x, y).
void move (std::uint64_t id, int x, int y);

// A control's rectangle on the screen, in the window `w` that holds it: a Wayland client
// knows only its extents on its own surface.
desk::Rect on_screen (const Window &w, const desk::Accessible &control);
// Real pointer input at the middle of a control, held for hold_ms.
void click (const Window &w, const desk::Accessible &control, int hold_ms = 60);

// True while the shell's Xwayland runs: the one started with this desktop's XAUTHORITY.
bool xwayland_running ();

// True while the shell's colour picker (the one the desktop portal asks for) is up.
bool picker_showing ();

// Screen pixels of a rectangle, as the shell captures them (no pointer drawn); empty when the
// capture failed.
desk::Image capture (desk::Rect area);
std::optional<Rgb> pixel_at (int x, int y);

// An X11 window filled with one colour, through the shell's Xwayland, titled so that tests
// find it. Its frame's top left is put at where's; once constructed, the shell shows it and
// its bottom right corner shows its colour, or one a step off in a channel (`shown`).
struct ColourWindow
{
  std::string title;
  std::uint64_t shell_id = 0;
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
