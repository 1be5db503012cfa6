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

#include "accessible.h"
#include "files.h"
#include "gnome_shell.h"
#include "oracles.h"
#include "processes.h"
#include "waiting.h"

namespace
{

// The eyedropper's accessible name while idle; while held it is its label, "Sampling...".
const char *const idle_name = "Sample colour";
const char *const app_id = "io.github.huevane.Huevane";

// Where the tests put the program's window, and a spot on the screen well clear of it.
const int window_x = 60, window_y = 80;
const desk::Rect clear_spot{ 760, 420, 320, 260 };

std::string
shown (const std::vector<Rgb> &pixels)
{
  return pixels.empty () ? "nothing" : expected::rgb_readout (pixels[0]);
}

bool
default_backend ()
{
  return g_getenv ("GDK_BACKEND") == nullptr;
}

class GnomePick : public ::testing::Test
{
protected:
  void
  SetUp () override
  {
    const std::string why = gnome_shell::unavailable ();
    if (!why.empty ())
      GTEST_SKIP () << "no GNOME Shell desktop: " << why;
  }
};

// One run of the program in a HOME of its own, its window at a known place.
struct Session
{
  desk::TempDir home;
  desk::Process program;
  gnome_shell::Window window;
  desk::Accessible rgb, hex, eyedropper;

  std::string
  palette_path () const
  {
    return home / ".config/HuevaneColours";
  }

  void
  start ()
  {
    // The shell's picker stays up for a request whose program has gone: an earlier test's
    // is dismissed as a person would dismiss it.
    if (gnome_shell::picker_showing ())
      gnome_shell::key ("Escape");
    ASSERT_TRUE (desk::wait_until ([] { return !gnome_shell::picker_showing (); }))
        << "a picker left from before stays up";
    // The pointer is on the seat before the program starts, away from the hot corner.
    gnome_shell::move_pointer (clear_spot.x, clear_spot.y);
    g_mkdir_with_parents ((home / ".config").c_str (), 0755);
    desk::write_file (palette_path (), desk::distinct_palette_text ());
    desk::spawn_huevane (program, home.path, {}, { { "NO_AT_BRIDGE", "", true } });
    std::optional<gnome_shell::Window> w = gnome_shell::wait_for_window (program.pid);
    ASSERT_TRUE (w) << "the program's window never showed";
    EXPECT_EQ (w->gtk_application_id, app_id);
    const std::uint64_t id = w->id;
    gnome_shell::move (id, window_x, window_y);
    ASSERT_TRUE (desk::wait_until ([&] {
      w = gnome_shell::window (id);
      return w && w->frame.x == window_x && w->frame.y == window_y;
    })) << "the window did not move where the test put it";
    window = *w;
    rgb = desk::find_accessible (program.pid, "text", "RGB value");
    hex = desk::find_accessible (program.pid, "text", "Hex value");
    eyedropper = desk::find_accessible (program.pid, "push button", idle_name);
    ASSERT_TRUE (rgb && hex && eyedropper) << "the program's controls never showed";
  }

  desk::Accessible
  swatch (int n) const
  {
    return desk::find_accessible (program.pid, "radio button", "Swatch " + std::to_string (n));
  }

  void
  select (int n)
  {
    desk::Accessible s = swatch (n);
    ASSERT_TRUE (s);
    gnome_shell::click (window, s);
    ASSERT_TRUE (desk::wait_until ([&] {
      return rgb.text () == expected::rgb_readout (desk::distinct_palette_colour (n));
    })) << "the click on swatch "
        << n << " did not make its colour current: " << rgb.text ();
  }

  // The middle of swatch n on the screen, inside its selection ring.
  std::vector<Rgb>
  swatch_pixels (int n) const
  {
    desk::Rect r = gnome_shell::on_screen (window, swatch (n));
    return gnome_shell::capture ({ r.x + r.width / 2 - 3, r.y + r.height / 2 - 3, 6, 6 }).pixels;
  }

  // The readouts, the swatch on the screen and the palette file, once a pick has ended.
  void
  expect_shown_and_kept (int n, Rgb colour, const std::string &file)
  {
    EXPECT_TRUE (desk::wait_until ([&] { return eyedropper.name () == idle_name; }))
        << "the eyedropper still reads " << eyedropper.name ();
    EXPECT_TRUE (desk::wait_until ([&] { return rgb.text () == expected::rgb_readout (colour); }))
        << "the readout shows " << rgb.text ();
    EXPECT_EQ (hex.text (), expected::hex_readout (colour));
    std::vector<Rgb> pixels;
    EXPECT_TRUE (desk::wait_until ([&] {
      pixels = swatch_pixels (n);
      return pixels == std::vector<Rgb> (36, colour);
    })) << "swatch "
        << n << " shows " << shown (pixels);
    EXPECT_TRUE (desk::wait_until ([&] { return desk::read_file (palette_path ()) == file; }))
        << desk::read_file (palette_path ());
  }

  void
  expect_silent ()
  {
    EXPECT_EQ (program.stdout_text () + program.stderr_text (), "") << "the program printed";
  }
};

void
wait_for_picker (const std::string &after)
{
  ASSERT_TRUE (desk::wait_until (gnome_shell::picker_showing))
      << "the desktop's picker never showed after " << after;
}

TEST_F (GnomePick, AClickAtHumanSpeedThenAClickInThePickerKeepsTheColourOnScreen)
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
  ASSERT_NO_FATAL_FAILURE (s.start ());
  std::string file = desk::distinct_palette_text ();
  for (const Case &c : cases)
    {
      SCOPED_TRACE ("held " + std::to_string (c.hold_ms) + " ms, swatch "
                    + std::to_string (c.swatch));
      gnome_shell::ColourWindow target (clear_spot, c.painted);
      const int x = clear_spot.x + clear_spot.width / 2, y = clear_spot.y + clear_spot.height / 2;
      std::optional<Rgb> on_screen = gnome_shell::pixel_at (x, y);
      ASSERT_EQ (on_screen, target.shown) << "the painted colour is not shown evenly";

      ASSERT_NO_FATAL_FAILURE (s.select (c.swatch));
      gnome_shell::click (s.window, s.eyedropper, c.hold_ms);
      ASSERT_NO_FATAL_FAILURE (wait_for_picker ("a click on the eyedropper"));
      EXPECT_EQ (s.eyedropper.name (), "Sampling...");
      EXPECT_EQ (desk::read_file (s.palette_path ()), file) << "the click itself stored a colour";

      gnome_shell::click_at (x, y);
      EXPECT_TRUE (desk::wait_until ([] { return !gnome_shell::picker_showing (); }))
          << "the picker stayed up after a click in it";
      std::vector<std::string> lines = desk::lines_of (file);
      lines[c.swatch - 1] = desk::palette_line (*on_screen);
      file.clear ();
      for (const std::string &l : lines)
        file += l + "\n";
      s.expect_shown_and_kept (c.swatch, *on_screen, file);
    }
  s.expect_silent ();
}

TEST_F (GnomePick, EscapeInThePickerStoresNothingAndPutsTheLabelBack)
{
  Session s;
  ASSERT_NO_FATAL_FAILURE (s.start ());
  ASSERT_NO_FATAL_FAILURE (s.select (5));
  gnome_shell::click (s.window, s.eyedropper);
  ASSERT_NO_FATAL_FAILURE (wait_for_picker ("a click on the eyedropper"));
  gnome_shell::key ("Escape");
  EXPECT_TRUE (desk::wait_until ([] { return !gnome_shell::picker_showing (); }))
      << "Escape left the picker up";
  s.expect_shown_and_kept (5, desk::distinct_palette_colour (5), desk::distinct_palette_text ());
  s.expect_silent ();
}

TEST_F (GnomePick, SpaceOnTheFocusedEyedropperOpensThePicker)
{
  Session s;
  ASSERT_NO_FATAL_FAILURE (s.start ());
  ASSERT_NO_FATAL_FAILURE (s.select (5));
  ASSERT_TRUE (desk::focus (s.eyedropper)) << "the eyedropper never took the focus";
  gnome_shell::key ("space");
  ASSERT_NO_FATAL_FAILURE (wait_for_picker ("Space on the focused eyedropper"));
  EXPECT_EQ (s.eyedropper.name (), "Sampling...");
  gnome_shell::key ("Escape");
  s.expect_shown_and_kept (5, desk::distinct_palette_colour (5), desk::distinct_palette_text ());
  s.expect_silent ();
}

// The program asks to stay above; the shell must still hold it above a window that the user
// activates after it, one that covers it.
TEST_F (GnomePick, KeepAboveHoldsAgainstAWindowActivatedLater)
{
  if (!default_backend ())
    GTEST_SKIP () << "on GDK's Wayland backend there is no keep-above to ask for";
  Session s;
  ASSERT_NO_FATAL_FAILURE (s.start ());
  desk::Accessible preview
      = desk::find_accessible (s.program.pid, "drawing area", "Colour preview");
  ASSERT_TRUE (preview);
  desk::Rect p = gnome_shell::on_screen (s.window, preview);
  const Rgb grey{ 128, 128, 128 };
  const int px = p.x + p.width / 2, py = p.y + p.height / 2;
  ASSERT_TRUE (desk::wait_until ([&] { return gnome_shell::pixel_at (px, py) == grey; }))
      << "the preview does not show the start colour";

  const Rgb cover_colour{ 200, 30, 90 };
  gnome_shell::ColourWindow cover ({ p.x - 40, p.y - 40, p.width + 300, p.height + 80 },
                                   cover_colour);
  gnome_shell::activate (cover.shell_id);
  ASSERT_TRUE (desk::wait_until ([&] {
    std::optional<gnome_shell::Window> c = gnome_shell::window (cover.shell_id);
    return c && c->focused;
  })) << "the covering window never became active";

  std::optional<gnome_shell::Window> program = gnome_shell::window (s.window.id);
  std::optional<gnome_shell::Window> covering = gnome_shell::window (cover.shell_id);
  ASSERT_TRUE (program && covering);
  EXPECT_TRUE (program->above) << "the shell does not hold the program's window above";
  EXPECT_GT (program->stacking, covering->stacking)
      << "the window activated later is stacked over the program's";
  // The screen may lag behind the stacking by a frame or two.
  desk::run_for (300);
  EXPECT_NE (gnome_shell::pixel_at (px, py), cover.shown) << "the window activated later covers it";
  EXPECT_EQ (gnome_shell::pixel_at (px, py), grey) << "the preview no longer shows its colour";
  s.expect_silent ();
}

} // namespace
