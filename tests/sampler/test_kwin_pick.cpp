// The real program on a KDE desktop (KWin with its decorations and Xwayland, the real portal
// and KDE's back end, scripts/with-kwin.sh), with the backend the program chooses, or with
// GDK_BACKEND=wayland forced: the eyedropper opens KWin's colour picker, and a click there picks
// the colour on the screen. Driven with KWin's fake input and read back from KWin's own
// screenshots.
#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "desktop.h"
#include "files.h"
#include "kwin.h"
#include "oracles.h"
#include "pick_session.h"
#include "waiting.h"

using pick::idle_name;

namespace
{

// Swatch 5, the one the tests select: line 5 of the palette.
const Rgb swatch_colour = desk::distinct_palette_colour (5);
// Top left, clear of the patches the tests show on the right of the screen.
const std::pair<int, int> window_place{ 40, 60 };
// Beyond a window's frame by more than the shadow its decoration draws.
const int clear_of_shadow = 200;

bool
wayland_forced ()
{
  return g_strcmp0 (g_getenv ("GDK_BACKEND"), "wayland") == 0;
}

// A window of one colour on KWin, shown at the probe point (its middle unless given) before
// the test goes on.
struct Patch : desktop::ColourWindow
{
  Patch (desk::Rect r, Rgb c, std::optional<std::pair<int, int>> probe = std::nullopt)
      : desktop::ColourWindow (r, c)
  {
    auto [px, py] = probe.value_or (std::pair{ x (), y () });
    EXPECT_TRUE (desk::wait_until ([&] { return shows_at (px, py); }))
        << "the patch of " << expected::rgb_readout (colour) << " shows "
        << pick::shown (desktop::square_at (px, py));
  }
};

// One run of the program, its window at the top left, swatch 5 selected with a click, and
// KWin's picks counted from its start.
struct Session : pick::Session
{
  kwin::PickWatch picks;

  void
  start ()
  {
    ASSERT_NO_FATAL_FAILURE (pick::Session::start (window_place));
    if (wayland_forced ())
      {
        ASSERT_FALSE (window.x11) << "GDK_BACKEND=wayland, yet the window is an X11 one";
      }
  }
};

// A click on the eyedropper at a person's speed opens KWin's picker, and a click on a colour
// there picks it: however long the press on the eyedropper lasted, its release is no pick.
TEST (KWinPick, AClickOnTheEyedropperThenOnAColourPicksThatColour)
{
  const Patch patch ({ 1000, 120, 200, 160 }, { 58, 125, 196 });
  for (int hold_ms : { 20, 100, 250 })
    {
      SCOPED_TRACE ("press to release " + std::to_string (hold_ms) + " ms");
      Session s;
      ASSERT_NO_FATAL_FAILURE (s.start ());
      s.click (s.eyedropper, hold_ms);
      ASSERT_TRUE (desk::wait_until ([&] { return s.picks.started () == 1; }))
          << "KWin's picker never opened; " << s.what_it_shows ();
      EXPECT_TRUE (desk::wait_until ([&] { return s.eyedropper.name () == "Sampling..."; }));
      // KWin's picker takes the position at a release: that of this click must not be it.
      desk::run_for (500);
      EXPECT_TRUE (s.picks.up ()) << "the click on the eyedropper ended the pick; "
                                  << s.what_it_shows ();
      EXPECT_EQ (desk::read_file (s.palette_path ()), desk::distinct_palette_text ())
          << "the click on the eyedropper stored a colour";

      desktop::click_at (patch.x (), patch.y (), hold_ms);
      ASSERT_TRUE (desk::wait_until ([&] { return s.picks.ended () == 1; }))
          << "KWin's picker did not take the click";
      ASSERT_TRUE (desk::wait_until ([&] { return s.eyedropper.name () == idle_name; }));
      s.expect_shown_and_kept (patch.colour,
                               desk::distinct_palette_text (5, desk::palette_line (patch.colour)));
    }
}

// Escape in the picker: the pick ends, nothing is stored, and the eyedropper is idle again.
TEST (KWinPick, EscapeInThePickerStoresNothing)
{
  Session s;
  ASSERT_NO_FATAL_FAILURE (s.start ());
  s.click (s.eyedropper, 100);
  ASSERT_TRUE (desk::wait_until ([&] { return s.picks.up (); }))
      << "KWin's picker never opened; " << s.what_it_shows ();
  desktop::key ("Escape");
  ASSERT_TRUE (desk::wait_until ([&] { return s.picks.ended () == 1; }));
  ASSERT_TRUE (desk::wait_until ([&] { return s.eyedropper.name () == idle_name; }))
      << "the eyedropper still reads " << s.eyedropper.name ();
  desk::run_for (300);
  s.expect_shown_and_kept (swatch_colour, desk::distinct_palette_text ());
  EXPECT_EQ (s.picks.started (), 1);
}

// Space on the eyedropper, focused from the keyboard's side, opens the picker as a click does.
TEST (KWinPick, SpaceOnTheFocusedEyedropperOpensThePicker)
{
  const Patch patch ({ 1000, 600, 200, 160 }, { 240, 16, 99 });
  Session s;
  ASSERT_NO_FATAL_FAILURE (s.start ());
  ASSERT_TRUE (desk::focus (s.eyedropper)) << "the eyedropper never took the focus";
  desktop::key ("space");
  ASSERT_TRUE (desk::wait_until ([&] { return s.picks.up (); }))
      << "Space opened no picker; " << s.what_it_shows ();
  desktop::click_at (patch.x (), patch.y ());
  ASSERT_TRUE (desk::wait_until ([&] { return s.eyedropper.name () == idle_name; }));
  s.expect_shown_and_kept (patch.colour,
                           desk::distinct_palette_text (5, desk::palette_line (patch.colour)));
}

// The program's choice of backend lets KWin keep its window above one activated later.
TEST (KWinPick, TheWindowStaysAboveAWindowActivatedLater)
{
  if (wayland_forced ())
    GTEST_SKIP () << "GDK's Wayland backend has no way to ask for keep-above";
  Session s;
  ASSERT_NO_FATAL_FAILURE (s.start ());
  EXPECT_TRUE (s.window.keep_above) << "KWin does not keep the window above";

  std::vector<std::string> before;
  for (const desktop::Window &w : desktop::windows ())
    before.push_back (w.id);
  // Over the right half of the program's window and beyond it, where the screen shows it: past
  // the shadow of the program's frame.
  const desk::Rect f = s.window.frame;
  const int inside_x = f.x + 3 * f.width / 4, outside_x = f.x + f.width + clear_of_shadow,
            y = f.y + f.height / 2;
  const Patch patch (
      { f.x + f.width / 2, f.y + f.height / 4, f.width / 2 + clear_of_shadow + 100, f.height / 2 },
      { 200, 40, 40 }, std::pair{ outside_x, y });
  std::optional<desktop::Window> other;
  ASSERT_TRUE (desk::wait_until ([&] {
    for (const desktop::Window &w : desktop::windows ())
      if (std::find (before.begin (), before.end (), w.id) == before.end ())
        other = w;
    return other.has_value ();
  }));
  desktop::activate (*other);
  ASSERT_TRUE (desk::wait_until ([&] {
    for (const desktop::Window &w : desktop::windows ())
      if (w.id == other->id)
        return w.active;
    return false;
  })) << "KWin never activated the other window";

  std::optional<desktop::Window> program = desktop::window_of (s.program.pid);
  ASSERT_TRUE (program);
  EXPECT_TRUE (program->keep_above);
  int other_stacking = -1;
  for (const desktop::Window &w : desktop::windows ())
    if (w.id == other->id)
      other_stacking = w.stacking;
  EXPECT_GT (program->stacking, other_stacking) << "the window activated later is above";
  EXPECT_TRUE (patch.shows_at (outside_x, y));
  EXPECT_FALSE (patch.shows_at (inside_x, y))
      << "the screen shows the other window over the program's";
  EXPECT_EQ (s.program.stdout_text () + s.program.stderr_text (), "");
}

} // namespace
