// The real program on a sway desktop picking through the desktop's real portal: the frontend,
// the wlroots back end and its picker, started on the test's own bus. A swatch is selected, the
// eyedropper clicked, and the picker clicked with a real pointer on a colour the test painted.
#include <glib.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "accessible.h"
#include "desktop.h"
#include "files.h"
#include "oracles.h"
#include "processes.h"
#include "real_portal.h"
#include "waiting.h"

namespace
{

// The eyedropper's accessible name while idle; while held it is its label, "Sampling...".
const char *const idle_name = "Sample colour";

std::string
shown (std::optional<Rgb> c)
{
  return c ? expected::rgb_readout (*c) : "nothing";
}

struct PickCase
{
  int swatch; // 1-based, as the swatch's accessible name says
  Rgb painted;
};

// The wlroots back end answers "other" when the picked pixel's red byte reads as whitespace
// (measured for 9, 10, 13 and 32), so the colours here keep clear of those.
const PickCase cases[] = {
  { 3, { 58, 125, 196 } },
  { 8, { 0, 0, 0 } }, // black that really is black is kept
  { 17, { 255, 254, 1 } },
};

TEST (RealPortal, APickInTheDesktopsPickerShowsAndKeepsTheClickedColour)
{
  SKIP_WITHOUT_DESKTOP ();
  DESKTOP_SKIP_IF (real_portal::missing_program ());

  // The pointer joins the seat before any client, so every client sees it from the start.
  desktop::move_pointer (0, 0);
  real_portal::Stack portal;
  ASSERT_TRUE (portal.ready ()) << portal.output ();

  desk::TempDir home;
  const std::string palette_path = home / ".config/HuevaneColours";
  g_mkdir_with_parents ((home / ".config").c_str (), 0755);
  desk::write_file (palette_path, desk::distinct_palette_text ());
  desk::Process program;
  desk::spawn_huevane (program, home.path, {}, { { "NO_AT_BRIDGE", "", true } });
  std::optional<desktop::Window> window = desktop::wait_for_window (program.pid);
  ASSERT_TRUE (window) << "the program's window never showed";
  desk::Accessible rgb = desk::find_accessible (program.pid, "text", "RGB value");
  desk::Accessible hex = desk::find_accessible (program.pid, "text", "Hex value");
  desk::Accessible eyedropper = desk::find_accessible (program.pid, "push button", idle_name);
  ASSERT_TRUE (rgb && hex && eyedropper);
  auto click = [&] (const desk::Accessible &c) { desktop::click (*window, c); };

  // The colour is clicked on the desktop's background, well clear of the window.
  const int x = 1200, y = 960;
  ASSERT_TRUE (x >= window->frame.x + window->frame.width
               || y >= window->frame.y + window->frame.height)
      << "the window covers the painted point";

  std::vector<std::string> expected_lines = desk::lines_of (desk::distinct_palette_text ());
  for (const PickCase &c : cases)
    {
      SCOPED_TRACE ("swatch " + std::to_string (c.swatch) + ", painted "
                    + expected::rgb_readout (c.painted));
      ASSERT_TRUE (desk::run ({ "swaymsg", "-q", "output", "*", "bg",
                                expected::hex_readout (c.painted), "solid_color" }));
      // With the pointer on the point, a capture must still show the paint: the compositor
      // draws the cursor into captures, so it needs a transparent cursor theme.
      desktop::move_pointer (x, y);
      ASSERT_TRUE (desk::wait_until ([&] { return desktop::pixel_at (x, y) == c.painted; }))
          << "the painted point shows " << shown (desktop::pixel_at (x, y))
          << "; is XCURSOR_PATH a transparent theme, as for the compositor?";

      desk::Accessible swatch = desk::find_accessible (program.pid, "radio button",
                                                       "Swatch " + std::to_string (c.swatch));
      ASSERT_TRUE (swatch);
      click (swatch);
      Rgb before = { 10 * c.swatch, 250 - 10 * c.swatch, 37 * c.swatch % 256 };
      ASSERT_TRUE (desk::wait_until ([&] { return rgb.text () == expected::rgb_readout (before); }))
          << "the click on the swatch did not make its colour current; the readout shows "
          << rgb.text ();

      click (eyedropper);
      ASSERT_TRUE (desk::wait_until ([&] { return eyedropper.name () == "Sampling..."; }));
      // The picker's overlay tints the screen once it is up to take the click.
      ASSERT_TRUE (desk::wait_until ([&] {
        std::optional<Rgb> p = desktop::pixel_at (x, y);
        return desktop::picker_up () && p && *p != c.painted;
      })) << "the desktop's picker never showed\n"
          << portal.output ();
      EXPECT_EQ (desk::lines_of (desk::read_file (palette_path)), expected_lines)
          << "the release on the eyedropper stored a colour";
      desktop::click_at (x, y);

      ASSERT_TRUE (desk::wait_until ([&] { return eyedropper.name () == idle_name; }))
          << "the pick never ended\n"
          << portal.output ();
      EXPECT_TRUE (desk::wait_until ([&] {
        return rgb.text () == expected::rgb_readout (c.painted);
      })) << "the readout shows "
          << rgb.text ();
      EXPECT_EQ (hex.text (), expected::hex_readout (c.painted));
      desk::Rect s = desktop::on_screen (*window, swatch);
      std::vector<Rgb> pixels;
      EXPECT_TRUE (desk::wait_until ([&] {
        pixels = desktop::square_at (s.x + s.width / 2, s.y + s.height / 2);
        return pixels == std::vector<Rgb> (36, c.painted);
      })) << "the swatch shows "
          << (pixels.empty () ? "nothing" : expected::rgb_readout (pixels[0]));
      expected_lines[c.swatch - 1] = desk::palette_line (c.painted);
      EXPECT_TRUE (desk::wait_until ([&] {
        return desk::lines_of (desk::read_file (palette_path)) == expected_lines;
      })) << desk::read_file (palette_path);
    }
  EXPECT_EQ (program.stdout_text () + program.stderr_text (), "");
}

} // namespace
