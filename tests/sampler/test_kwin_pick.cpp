// The real program on a KDE desktop (KWin with its Xwayland, the real portal and KDE's back
// end, scripts/with-kwin.sh), with the backend the program chooses, or with GDK_BACKEND=wayland
// forced: the eyedropper opens KWin's colour picker, and a click there picks the colour on the
// screen. Driven with KWin's fake input and read back from KWin's own screenshots.
#include <glib.h>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "accessible.h"
#include "files.h"
#include "kwin.h"
#include "oracles.h"
#include "processes.h"
#include "screen.h"
#include "waiting.h"

namespace
{

// The eyedropper's accessible name while idle; while held it is its label, "Sampling...".
const char *const idle_name = "Sample colour";

// Swatch 5, the one the tests select: line 5 of the palette.
const Rgb swatch_colour = desk::distinct_palette_colour (5);

bool
wayland_forced ()
{
  return g_strcmp0 (g_getenv ("GDK_BACKEND"), "wayland") == 0;
}

std::string
shown (const std::vector<Rgb> &pixels)
{
  return pixels.empty () ? "nothing" : expected::rgb_readout (pixels[0]);
}

// A window of one colour on KWin, shown at the probe point (its middle unless given) before
// the test goes on.
struct Patch : kwin::ColourWindow
{
  Patch (desk::Rect r, Rgb c, std::optional<std::pair<int, int>> probe = std::nullopt)
      : kwin::ColourWindow (r, c)
  {
    auto [px, py] = probe.value_or (std::pair{ x (), y () });
    EXPECT_TRUE (desk::wait_until ([&] { return shows_at (px, py); }))
        << "the patch of " << expected::rgb_readout (colour) << " shows "
        << shown (kwin::square_at (px, py));
  }
};

// One run of the program in a HOME of its own, swatch 5 selected with a click.
struct Session
{
  desk::TempDir home;
  desk::Process program;
  kwin::Window window;
  desk::Accessible rgb, hex, eyedropper, swatch;
  kwin::PickWatch picks;

  std::string
  palette_path () const
  {
    return home / ".config/HuevaneColours";
  }

  void
  start ()
  {
    g_mkdir_with_parents ((home / ".config").c_str (), 0755);
    desk::write_file (palette_path (), desk::distinct_palette_text ());
    desk::spawn_huevane (program, home.path, {}, { { "NO_AT_BRIDGE", "", true } });
    std::optional<kwin::Window> w = kwin::wait_for_window (program.pid);
    ASSERT_TRUE (w) << "the program's window never showed";
    if (wayland_forced ())
      {
        ASSERT_FALSE (w->x11) << "GDK_BACKEND=wayland, yet the window is an X11 one";
      }
    // The desktop finds the program's launcher and icon by this name, on either backend.
    EXPECT_EQ (w->app_id, "io.github.huevane.Huevane");
    // Top left, clear of the patches the tests show on the right of the screen.
    kwin::move_window (*w, 40, 60);
    ASSERT_TRUE (desk::wait_until ([&] {
      w = kwin::window_of (program.pid);
      return w && w->frame.x == 40 && w->frame.y == 60;
    })) << "KWin did not move the window";
    window = *w;
    rgb = desk::find_accessible (program.pid, "text", "RGB value");
    hex = desk::find_accessible (program.pid, "text", "Hex value");
    eyedropper = desk::find_accessible (program.pid, "push button", idle_name);
    swatch = desk::find_accessible (program.pid, "radio button", "Swatch 5");
    ASSERT_TRUE (rgb && hex && eyedropper && swatch);
    click (swatch);
    ASSERT_TRUE (desk::wait_until ([&] {
      return rgb.text () == expected::rgb_readout (swatch_colour);
    })) << "the click on swatch 5 did not make its colour current: "
        << rgb.text ();
  }

  ~Session ()
  {
    // A picker left up would hold every input of the tests after this one.
    if (picks.up ())
      {
        kwin::tap_key (KEY_ESC);
        desk::wait_until ([&] { return !picks.up (); });
      }
  }

  desk::Rect
  on_screen (const desk::Accessible &c) const
  {
    desk::Rect r = c.extents_in_window ();
    return { window.frame.x + r.x, window.frame.y + r.y, r.width, r.height };
  }

  void
  move_to (const desk::Accessible &c) const
  {
    desk::Rect r = on_screen (c);
    kwin::move_pointer (r.x + r.width / 2, r.y + r.height / 2);
  }

  void
  click (const desk::Accessible &c, int hold_ms = 0) const
  {
    move_to (c);
    kwin::press_button (1);
    desk::run_for (hold_ms);
    kwin::release_button (1);
  }

  // For a failure's message.
  std::string
  what_it_shows ()
  {
    if (program.exited ())
      return "the program ended, printing: " + program.stderr_text ();
    return "the eyedropper reads \"" + eyedropper.name () + "\", the readout " + rgb.text ()
           + "; the program printed: " + program.stdout_text () + program.stderr_text ();
  }

  std::vector<Rgb>
  swatch_pixels () const
  {
    desk::Rect r = on_screen (swatch);
    return kwin::square_at (r.x + r.width / 2, r.y + r.height / 2);
  }

  // Everything the user sees and keeps once a pick has ended with this colour current and
  // this palette file, and nothing printed.
  void
  expect_shown_and_kept (Rgb colour, const std::string &file)
  {
    EXPECT_TRUE (desk::wait_until ([&] { return rgb.text () == expected::rgb_readout (colour); }))
        << "the readout shows " << rgb.text () << ", not " << expected::rgb_readout (colour);
    EXPECT_EQ (hex.text (), expected::hex_readout (colour));
    EXPECT_EQ (eyedropper.name (), idle_name);
    std::vector<Rgb> pixels;
    EXPECT_TRUE (desk::wait_until ([&] {
      pixels = swatch_pixels ();
      return pixels == std::vector<Rgb> (36, colour);
    })) << "swatch 5 shows "
        << shown (pixels) << ", not " << expected::rgb_readout (colour);
    EXPECT_TRUE (desk::wait_until ([&] { return desk::read_file (palette_path ()) == file; }))
        << desk::read_file (palette_path ());
    EXPECT_EQ (program.stdout_text () + program.stderr_text (), "") << "nothing is printed";
  }
};

class KWinPick : public ::testing::Test
{
protected:
  void
  SetUp () override
  {
    if (!kwin::unavailable ().empty ())
      GTEST_SKIP () << "no KDE desktop here: " << kwin::unavailable ();
  }
};

// A click on the eyedropper at a person's speed opens KWin's picker, and a click on a colour
// there picks it: however long the press on the eyedropper lasted, its release is no pick.
TEST_F (KWinPick, AClickOnTheEyedropperThenOnAColourPicksThatColour)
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
      EXPECT_TRUE (s.picks.wait_until_up (0))
          << "the click on the eyedropper ended the pick; " << s.what_it_shows ();
      EXPECT_EQ (desk::read_file (s.palette_path ()), desk::distinct_palette_text ())
          << "the click on the eyedropper stored a colour";

      kwin::move_pointer (patch.x (), patch.y ());
      kwin::press_button (1);
      desk::run_for (hold_ms);
      kwin::release_button (1);
      ASSERT_TRUE (desk::wait_until ([&] { return s.picks.ended () == 1; }))
          << "KWin's picker did not take the click";
      ASSERT_TRUE (desk::wait_until ([&] { return s.eyedropper.name () == idle_name; }));
      s.expect_shown_and_kept (patch.colour,
                               desk::distinct_palette_text (5, desk::palette_line (patch.colour)));
    }
}

// Escape in the picker: the pick ends, nothing is stored, and the eyedropper is idle again.
TEST_F (KWinPick, EscapeInThePickerStoresNothing)
{
  Session s;
  ASSERT_NO_FATAL_FAILURE (s.start ());
  s.click (s.eyedropper, 100);
  ASSERT_TRUE (s.picks.wait_until_up ()) << "KWin's picker never opened; " << s.what_it_shows ();
  kwin::tap_key (KEY_ESC);
  ASSERT_TRUE (desk::wait_until ([&] { return s.picks.ended () == 1; }));
  ASSERT_TRUE (desk::wait_until ([&] { return s.eyedropper.name () == idle_name; }))
      << "the eyedropper still reads " << s.eyedropper.name ();
  desk::run_for (300);
  s.expect_shown_and_kept (swatch_colour, desk::distinct_palette_text ());
  EXPECT_EQ (s.picks.started (), 1);
}

// Space on the eyedropper, focused from the keyboard's side, opens the picker as a click does.
TEST_F (KWinPick, SpaceOnTheFocusedEyedropperOpensThePicker)
{
  const Patch patch ({ 1000, 600, 200, 160 }, { 240, 16, 99 });
  Session s;
  ASSERT_NO_FATAL_FAILURE (s.start ());
  ASSERT_TRUE (desk::focus (s.eyedropper)) << "the eyedropper never took the focus";
  kwin::tap_key (KEY_SPACE);
  ASSERT_TRUE (s.picks.wait_until_up ()) << "Space opened no picker; " << s.what_it_shows ();
  kwin::move_pointer (patch.x (), patch.y ());
  kwin::press_button (1);
  kwin::release_button (1);
  ASSERT_TRUE (desk::wait_until ([&] { return s.eyedropper.name () == idle_name; }));
  s.expect_shown_and_kept (patch.colour,
                           desk::distinct_palette_text (5, desk::palette_line (patch.colour)));
}

// The program's choice of backend lets KWin keep its window above one activated later.
TEST_F (KWinPick, TheWindowStaysAboveAWindowActivatedLater)
{
  if (wayland_forced ())
    GTEST_SKIP () << "GDK's Wayland backend has no way to ask for keep-above";
  Session s;
  ASSERT_NO_FATAL_FAILURE (s.start ());
  EXPECT_TRUE (s.window.keep_above) << "KWin does not keep the window above";

  std::vector<std::string> before;
  for (const kwin::Window &w : kwin::windows ())
    before.push_back (w.id);
  // Over the right half of the program's window and beyond it, where the screen shows it.
  const desk::Rect f = s.window.frame;
  const int inside_x = f.x + 3 * f.width / 4, outside_x = f.x + f.width + 50,
            y = f.y + f.height / 2;
  const Patch patch ({ f.x + f.width / 2, f.y + f.height / 4, f.width / 2 + 100, f.height / 2 },
                     { 200, 40, 40 }, std::pair{ outside_x, y });
  std::optional<kwin::Window> other;
  ASSERT_TRUE (desk::wait_until ([&] {
    for (const kwin::Window &w : kwin::windows ())
      if (std::find (before.begin (), before.end (), w.id) == before.end ())
        other = w;
    return other.has_value ();
  }));
  kwin::activate (*other);
  ASSERT_TRUE (desk::wait_until ([&] {
    for (const kwin::Window &w : kwin::windows ())
      if (w.id == other->id)
        return w.active;
    return false;
  })) << "KWin never activated the other window";

  std::optional<kwin::Window> program = kwin::window_of (s.program.pid);
  ASSERT_TRUE (program);
  EXPECT_TRUE (program->keep_above);
  int other_stacking = -1;
  for (const kwin::Window &w : kwin::windows ())
    if (w.id == other->id)
      other_stacking = w.stacking;
  EXPECT_GT (program->stacking, other_stacking) << "the window activated later is above";
  EXPECT_TRUE (patch.shows_at (outside_x, y));
  EXPECT_FALSE (patch.shows_at (inside_x, y))
      << "the screen shows the other window over the program's";
  EXPECT_EQ (s.program.stdout_text () + s.program.stderr_text (), "");
}

} // namespace
