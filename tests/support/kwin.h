// What only KWin's driver gives (scripts/with-kwin.sh), beside the desktop vocabulary of
// desktop.h that kwin.cpp implements: the colour picks the portal asks of KWin, counted.
#pragma once

#include "desktop.h"

namespace kwin
{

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
