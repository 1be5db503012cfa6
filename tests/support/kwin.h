// Test helpers for a KDE desktop (scripts/with-kwin.sh), acting from outside as a person at the
// desk would: KWin's own view of its windows (through its scripting), fake pointer and key
// input on its seat, the screen as KWin composes it, and whether its colour picker is up.
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "accessible.h"
#include "screen.h"

namespace kwin
{

// Why no desktop could be started here (with-kwin.sh), "" when one runs.
std::string unavailable ();

// A window as KWin manages it, on Wayland or through Xwayland.
struct Window
{
  std::string id;     // KWin's own id of the window, for the requests below
  desk::Rect frame;   // on the screen, decorations (if any) included
  std::string app_id; // the desktop entry KWin matched it to (a Wayland window's app_id)
  bool x11 = false;   // an Xwayland window
  bool keep_above = false;
  bool active = false;
  int stacking = 0; // its place in the stacking order, higher is above
  long pid = 0;
};

// Every window KWin manages, and the first one of a process; none if it has none.
std::vector<Window> windows ();
std::optional<Window> window_of (pid_t pid);
// Waits until the process has a window that KWin shows with a size.
std::optional<Window> wait_for_window (pid_t pid, int timeout_ms = 20000);

// Requests to KWin, as a user's drag or a click on its task bar would make them.
void move_window (const Window &w, int x, int y);
void activate (const Window &w);

// Fake input on KWin's seat: absolute moves, button 1, 2 or 3, and keys by their Linux input
// code (KEY_ESC, KEY_SPACE from <linux/input-event-codes.h>). Each returns once KWin has
// handled it.
void move_pointer (int x, int y);
void press_button (int button);
void release_button (int button);
void press_key (int code);
void release_key (int code);
void tap_key (int code);

// The screen as KWin composes it, without the cursor; an empty image if it could not be taken.
desk::Image capture (desk::Rect area);
// The pixels of the 6 x 6 square of the screen around a point, as KWin composes it.
std::vector<Rgb> square_at (int x, int y);

// A window of one colour, an X11 one through KWin's Xwayland, placed where asked and managed by
// KWin like any other; destroyed with the object.
struct ColourWindow
{
  desk::Rect where;
  Rgb colour;
  desk::ColourWindow window;

  ColourWindow (desk::Rect r, Rgb c) : where (r), colour (c), window (r, c, false) {}
  // Its middle.
  int
  x () const
  {
    return where.x + where.width / 2;
  }
  int
  y () const
  {
    return where.y + where.height / 2;
  }
  // True if the screen shows its colour all over the square around the point.
  bool
  shows_at (int px, int py) const
  {
    return square_at (px, py) == std::vector<Rgb> (36, colour);
  }
};

// Counts KWin's colour picks (org.kde.KWin /ColorPicker pick) from construction on, as the
// session bus carries them: how many were asked for and how many have ended.
struct PickWatch
{
  PickWatch ();
  ~PickWatch ();
  PickWatch (const PickWatch &) = delete;
  PickWatch &operator= (const PickWatch &) = delete;
  int started () const;
  int ended () const;
  bool
  up () const
  {
    return started () > ended ();
  }
  // Waits until a pick is up and KWin has handled the request for it, so that its picker
  // takes the input that comes next; false if none came.
  bool wait_until_up (int timeout_ms = 10000) const;

  struct State;
  State *state;
};

} // namespace kwin
