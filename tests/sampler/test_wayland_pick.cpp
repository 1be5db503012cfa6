// The real program on a Wayland desktop (or on its Xwayland, with GDK_BACKEND=x11), where the
// screen cannot be read back: the eyedropper asks the desktop's picker, played here by a
// scripted stand-in on the session bus, and is driven with a real pointer on the compositor.
#include <glib.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "accessible.h"
#include "files.h"
#include "portal_double.h"
#include "processes.h"
#include "screen.h"
#include "waiting.h"
#include "wayland.h"

using portal_double::Answer;

namespace
{

const char *const idle_label = "🔍 Sample (hold)";

// Swatch 5, the one the tests select: line 5 of the palette.
const Rgb swatch_colour{ 50, 200, 185 };

std::string
rgb_of (Rgb c)
{
  return std::to_string (c.r) + "," + std::to_string (c.g) + "," + std::to_string (c.b);
}

bool
on_x11 ()
{
  return g_strcmp0 (g_getenv ("GDK_BACKEND"), "x11") == 0;
}

// One run of the program in a HOME of its own.
struct Session
{
  desk::TempDir home;
  desk::Process program;
  wayland::Window window;
  desk::Accessible rgb, hex, eyedropper, swatch;

  std::string
  palette_path () const
  {
    return home / ".config/HuevaneColours";
  }

  // The program with the palette above, swatch 5 selected with a click.
  void
  start ()
  {
    // The pointer joins the seat before the program starts, so it sees the pointer's first
    // entry into its window.
    wayland::move_pointer (0, 0);
    g_mkdir_with_parents ((home / ".config").c_str (), 0755);
    desk::write_file (palette_path (), desk::distinct_palette_text ());
    desk::spawn_huevane (program, home.path, {}, { { "NO_AT_BRIDGE", "", true } });
    std::optional<wayland::Window> w = wayland::wait_for_window (program.pid);
    ASSERT_TRUE (w) << "the program's window never showed";
    window = *w;
    rgb = desk::find_accessible (program.pid, "text", "RGB value");
    hex = desk::find_accessible (program.pid, "text", "Hex value");
    eyedropper = desk::find_accessible (program.pid, "push button", idle_label);
    swatch = desk::find_accessible (program.pid, "push button", "Swatch 5");
    ASSERT_TRUE (rgb && hex && eyedropper && swatch);
    click (swatch);
    ASSERT_TRUE (desk::wait_until ([&] { return rgb.text () == rgb_of (swatch_colour); }));
  }

  desk::Rect
  on_screen (const desk::Accessible &c) const
  {
    desk::Rect r = c.extents_in_window ();
    return { window.rect.x + r.x, window.rect.y + r.y, r.width, r.height };
  }

  void
  move_to (const desk::Accessible &c) const
  {
    desk::Rect r = on_screen (c);
    wayland::move_pointer (r.x + r.width / 2, r.y + r.height / 2);
  }

  void
  click (const desk::Accessible &c) const
  {
    move_to (c);
    wayland::press_button (1);
    wayland::release_button (1);
  }

  // A click on the eyedropper at a person's speed: the button held for hold_ms.
  void
  activate (int hold_ms = 100) const
  {
    move_to (eyedropper);
    wayland::press_button (1);
    g_usleep (hold_ms * 1000);
    wayland::release_button (1);
  }

  // The centre of swatch 5 on the screen, inside its selection ring.
  std::vector<Rgb>
  swatch_pixels () const
  {
    desk::Rect r = on_screen (swatch);
    return wayland::capture ({ r.x + r.width / 2 - 3, r.y + r.height / 2 - 3, 6, 6 }).pixels;
  }

  // Everything the user sees and keeps, once the pick has ended.
  void
  expect_shown_and_kept (Rgb colour, const std::string &file)
  {
    EXPECT_EQ (rgb.text (), rgb_of (colour));
    char hex_text[8];
    g_snprintf (hex_text, sizeof hex_text, "#%02x%02x%02x", colour.r, colour.g, colour.b);
    EXPECT_EQ (hex.text (), hex_text);
    EXPECT_EQ (eyedropper.name (), idle_label);
    std::vector<Rgb> pixels;
    EXPECT_TRUE (desk::wait_until ([&] {
      pixels = swatch_pixels ();
      return pixels == std::vector<Rgb> (36, colour);
    })) << "swatch 5 shows "
        << (pixels.empty () ? "nothing" : rgb_of (pixels[0]));
    EXPECT_EQ (desk::read_file (palette_path ()), file);
    EXPECT_EQ (program.stdout_text () + program.stderr_text (), "") << "a failure stays silent";
  }
};

struct PickCase
{
  const char *what;
  Answer answer;
  std::array<double, 3> components;
  std::optional<Rgb> stored; // none: the pick fails and nothing changes
};

TEST (WaylandPick, EachAnswerOfThePickerShowsAndKeepsWhatItShould)
{
  const PickCase cases[] = {
    { "a colour", Answer::colour, { 0.2, 0.4, 0.6 }, Rgb{ 51, 102, 153 } },
    { "halves round up", Answer::colour, { 0.5, 1.0, 0.0 }, Rgb{ 128, 255, 0 } },
    { "out of range", Answer::colour, { 1.5, -0.25, 0.998 }, Rgb{ 255, 0, 254 } },
    { "black that really is", Answer::colour, { 0.0, 0.0, 0.0 }, Rgb{ 0, 0, 0 } },
    { "cancelled", Answer::cancelled, {}, std::nullopt },
    { "other", Answer::other, {}, std::nullopt },
    { "an error reply", Answer::error, {}, std::nullopt },
    { "no portal", Answer::absent, {}, std::nullopt },
  };
  for (const PickCase &c : cases)
    {
      SCOPED_TRACE (c.what);
      portal_double::Portal portal (c.answer, c.components);
      Session s;
      s.start ();
      if (::testing::Test::HasFatalFailure ())
        return;
      Rgb expected = c.stored.value_or (swatch_colour);
      s.activate ();
      // Now and then, under Xwayland on a loaded machine, the compositor's press never reaches
      // the program at all (its handlers see neither the press nor the release): click again.
      for (int tries = 1;
           tries < 3 && !desk::wait_until ([&] { return portal.picks () > 0; }, 3000); tries++)
        s.activate ();
      ASSERT_TRUE (desk::wait_until ([&] { return portal.picks () == 1; }))
          << portal.picks () << " picks; the eyedropper reads " << s.eyedropper.name ()
          << ", the readout " << s.rgb.text ();
      ASSERT_TRUE (desk::wait_until ([&] { return s.eyedropper.name () == idle_label; }));
      std::string file = desk::distinct_palette_text ();
      if (c.stored)
        file = desk::distinct_palette_text (5, std::to_string (c.stored->r) + " "
                                                   + std::to_string (c.stored->g) + " "
                                                   + std::to_string (c.stored->b));
      s.expect_shown_and_kept (expected, file);
      if (c.answer != Answer::absent && c.answer != Answer::error)
        {
          // The desktop places its picker by the window it names.
          std::string parent = portal.parent_window ();
          EXPECT_TRUE (g_str_has_prefix (parent.c_str (), on_x11 () ? "x11:" : "wayland:"))
              << parent;
        }
    }
}

// A picker that never answers: the release leaves the pick pending, and the next press closes
// it and stores nothing.
TEST (WaylandPick, APressWhilePendingClosesThePick)
{
  portal_double::Portal portal (Answer::never);
  Session s;
  ASSERT_NO_FATAL_FAILURE (s.start ());
  s.activate ();
  ASSERT_TRUE (desk::wait_until ([&] { return portal.picks () == 1; }));
  ASSERT_TRUE (desk::wait_until ([&] { return s.eyedropper.name () == "Sampling..."; }));
  EXPECT_EQ (desk::read_file (s.palette_path ()), desk::distinct_palette_text ())
      << "the release stored";

  s.click (s.eyedropper);
  ASSERT_TRUE (desk::wait_until ([&] { return portal.closes () == 1; }));
  ASSERT_TRUE (desk::wait_until ([&] { return s.eyedropper.name () == idle_label; }));
  EXPECT_EQ (portal.picks (), 1) << "the second press started another pick";
  s.expect_shown_and_kept (swatch_colour, desk::distinct_palette_text ());
}

TEST (WaylandPick, ClosingTheWindowWhilePendingEndsTheProcessCleanly)
{
  portal_double::Portal portal (Answer::never);
  Session s;
  ASSERT_NO_FATAL_FAILURE (s.start ());
  s.click (s.eyedropper);
  ASSERT_TRUE (desk::wait_until ([&] { return portal.picks () == 1; }));
  wayland::close_window (s.program.pid);
  ASSERT_TRUE (s.program.wait_exit ());
  EXPECT_TRUE (s.program.exited_with (0));
  EXPECT_EQ (s.program.stdout_text () + s.program.stderr_text (), "");
  EXPECT_EQ (desk::read_file (s.palette_path ()), desk::distinct_palette_text ());
}

} // namespace
