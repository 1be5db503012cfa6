// What only KWin's driver gives (scripts/with-kwin.sh), beside the desktop vocabulary of
// desktop.h that kwin.cpp implements: windows of known colours, and the colour picks the portal
// asks of KWin, counted.
#pragma once

#include <vector>

#include "desktop.h"
#include "screen.h"

namespace kwin
{

// A window of one colour, an X11 one through KWin's Xwayland, placed where asked and managed by
// KWin like any other; destroyed with the object. KWin may give it a title bar: its middle is
// on its colour all the same.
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
    return desktop::square_at (px, py) == std::vector<Rgb> (36, colour);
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
  // True once a pick is up and KWin has handled the request for it, so that its picker takes
  // the input that comes next.
  bool up () const;

  struct State;
  State *state;
};

} // namespace kwin
