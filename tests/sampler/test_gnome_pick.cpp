// The real program on a real GNOME Shell desktop (scripts/with-gnome.sh), picking through the
// real desktop portal and GNOME's back end, whose picker is the shell's own. Driven from
// outside as a person does: a virtual pointer and keyboard on the shell's seat, controls found
// over the accessibility bus, the screen as the shell captures it. Run with the program's own
// choice of backend, and again with GDK_BACKEND=wayland.
#include <glib.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "desktop.h"
#include "files.h"
#include "gnome_shell.h"
#include "oracles.h"
#include "pick_session.h"
#include "waiting.h"

using pick::Session;

namespace
{

// Where the tests put the program's window, and a spot on the screen well clear of it.
const std::pair<int, int> window_place{ 60, 80 };
const desk::Rect clear_spot{ 760, 420, 320, 260 };

bool
default_backend ()
{
  return g_getenv ("GDK_BACKEND") == nullptr;
}

void
wait_for_picker (const std::string &after)
{
  ASSERT_TRUE (desk::wait_until (desktop::picker_up))
      << "the desktop's picker never showed after " << after;
}

TEST (GnomePick, AClickAtHumanSpeedThenAClickInThePickerKeepsTheColourOnScreen)
{
  struct Case
  {
    int hold_ms; // press to release on the eyedropper
    int swatch;
    Rgb painted;
  };
  const Case cases[] = {
    { 20, 3, { 58, 125, 196 } },
    { 100, 8, { 0, 0, 0 } },
    { 250, 17, { 255, 254, 1 } },
  };
  Session s;
  ASSERT_NO_FATAL_FAILURE (s.start (window_place, 0));
  std::string file = desk::distinct_palette_text ();
  for (const Case &c : cases)
    {
      SCOPED_TRACE ("held " + std::to_string (c.hold_ms) + " ms, swatch "
                    + std::to_string (c.swatch));
      desktop::ColourWindow target (clear_spot, c.painted);
      const int x = clear_spot.x + clear_spot.width / 2, y = clear_spot.y + clear_spot.height / 2;
      std::optional<Rgb> on_screen = desktop::pixel_at (x, y);
      ASSERT_EQ (on_screen, target.shown) << "the painted colour is not shown evenly";

      ASSERT_NO_FATAL_FAILURE (s.select (c.swatch));
      s.click (s.eyedropper, c.hold_ms);
      ASSERT_NO_FATAL_FAILURE (wait_for_picker ("a click on the eyedropper"));
      EXPECT_EQ (s.eyedropper.name (), pick::sampling_label);
      EXPECT_EQ (desk::read_file (s.palette_path ()), file) << "the click itself stored a colour";

      desktop::click_at (x, y);
      EXPECT_TRUE (desk::wait_until ([] { return !desktop::picker_up (); }))
          << "the picker stayed up after a click in it";
      std::vector<std::string> lines = desk::lines_of (file);
      lines[c.swatch - 1] = desk::palette_line (*on_screen);
      file.clear ();
      for (const std::string &l : lines)
        file += l + "\n";
      s.expect_shown_and_kept (*on_screen, file, c.swatch);
    }
}

TEST (GnomePick, EscapeInThePickerStoresNothingAndPutsTheLabelBack)
{
  Session s;
  ASSERT_NO_FATAL_FAILURE (s.start (window_place));
  s.click (s.eyedropper);
  ASSERT_NO_FATAL_FAILURE (wait_for_picker ("a click on the eyedropper"));
  desktop::key ("Escape");
  EXPECT_TRUE (desk::wait_until ([] { return !desktop::picker_up (); }))
      << "Escape left the picker up";
  s.expect_shown_and_kept (desk::distinct_palette_colour (5), desk::distinct_palette_text ());
}

TEST (GnomePick, SpaceOnTheFocusedEyedropperOpensThePicker)
{
  Session s;
  ASSERT_NO_FATAL_FAILURE (s.start (window_place));
  ASSERT_TRUE (desk::focus (s.eyedropper)) << "the eyedropper never took the focus";
  desktop::key ("space");
  ASSERT_NO_FATAL_FAILURE (wait_for_picker ("Space on the focused eyedropper"));
  EXPECT_EQ (s.eyedropper.name (), pick::sampling_label);
  desktop::key ("Escape");
  s.expect_shown_and_kept (desk::distinct_palette_colour (5), desk::distinct_palette_text ());
}

// The program asks to stay above; the shell must still hold it above a window that the user
// activates after it, one that covers it.
TEST (GnomePick, KeepAboveHoldsAgainstAWindowActivatedLater)
{
  if (!default_backend ())
    GTEST_SKIP () << "on GDK's Wayland backend there is no keep-above to ask for";
  Session s;
  ASSERT_NO_FATAL_FAILURE (s.start (window_place, 0));
  desk::Accessible preview
      = desk::find_accessible (s.program.pid, "drawing area", "Colour preview");
  ASSERT_TRUE (preview);
  desk::Rect p = s.on_screen (preview);
  const Rgb grey{ 128, 128, 128 };
  const int px = p.x + p.width / 2, py = p.y + p.height / 2;
  ASSERT_TRUE (desk::wait_until ([&] { return desktop::pixel_at (px, py) == grey; }))
      << "the preview does not show the start colour";

  const Rgb cover_colour{ 200, 30, 90 };
  desktop::ColourWindow cover ({ p.x - 40, p.y - 40, p.width + 300, p.height + 80 }, cover_colour);
  desktop::activate (cover.managed);
  ASSERT_TRUE (desk::wait_until ([&] {
    std::optional<desktop::Window> c = desktop::window (cover.managed.id);
    return c && c->active;
  })) << "the covering window never became active";

  std::optional<desktop::Window> program = desktop::window (s.window.id);
  std::optional<desktop::Window> covering = desktop::window (cover.managed.id);
  ASSERT_TRUE (program && covering);
  EXPECT_TRUE (program->keep_above) << "the shell does not hold the program's window above";
  EXPECT_GT (program->stacking, covering->stacking)
      << "the window activated later is stacked over the program's";
  // The screen may lag behind the stacking by a frame or two.
  desk::run_for (300);
  EXPECT_NE (desktop::pixel_at (px, py), cover.shown) << "the window activated later covers it";
  EXPECT_EQ (desktop::pixel_at (px, py), grey) << "the preview no longer shows its colour";
  EXPECT_EQ (s.program.stdout_text () + s.program.stderr_text (), "") << "the program printed";
}

} // namespace
