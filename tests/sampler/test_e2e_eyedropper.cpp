// The real program driven from outside as a user drives it: known colours on the screen, a
// swatch chosen with a click, the eyedropper held with real pointer input and moved across
// the colours, the palette file read back; and the clipboard after the program has gone.
#include <glib.h>
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "accessible.h"
#include "desktop.h"
#include "e2e.h"
#include "screen_colours.h"

namespace
{

// Line n of the palette colours swatch n - 1; every line differs from the others.
std::string
palette_text ()
{
  std::string text;
  for (int n = 1; n <= 24; n++)
    text += std::to_string (n * 10) + " " + std::to_string (250 - n * 10) + " "
            + std::to_string (n * 37 % 256) + "\n";
  return text;
}

std::vector<std::string>
lines_of (const std::string &text)
{
  std::vector<std::string> lines;
  std::istringstream in (text);
  std::string line;
  while (std::getline (in, line))
    lines.push_back (line);
  return lines;
}

std::string
line_for (Rgb c)
{
  return std::to_string (c.r) + " " + std::to_string (c.g) + " " + std::to_string (c.b);
}

// The program on a desktop with known colours: the root painted, three bands of a window of
// the test's own beside it.
class EndToEnd : public ::testing::Test
{
protected:
  static void
  SetUpTestSuite ()
  {
    screen_colours::paint_root (bands::root);
    bands_window = bands::show ();
  }
  static void
  TearDownTestSuite ()
  {
    screen_colours::hide (bands_window);
  }

  void
  start (bool with_palette)
  {
    if (with_palette)
      {
        g_mkdir_with_parents ((home / ".config").c_str (), 0755);
        e2e::write_file (palette_path (), palette_text ());
      }
    // The accessibility bridge is what lets the test find the controls by name.
    e2e::spawn_huevane (program, home.path, {}, { { "NO_AT_BRIDGE", "", true } });
    window = e2e::wait_for_managed_window (program.pid, "Huevane");
    ASSERT_NE (window, 0u);
    e2e::Rect frame = e2e::frame_rect (window);
    ASSERT_LT (frame.x + frame.width, bands::x) << "the window would cover the test's colours";
    rgb = accessible::find (program.pid, "text", "RGB value");
    hex = accessible::find (program.pid, "text", "Hex value");
    eyedropper = accessible::find (program.pid, "push button", "🔍 Sample (hold)");
    ASSERT_TRUE (rgb && hex && eyedropper);
  }

  std::string
  palette_path () const
  {
    return home / ".config/HuevaneColours";
  }

  bool
  readouts_show (Rgb c)
  {
    return e2e::wait_until (
        [&] { return rgb.text () == rgb_text (c) && hex.text () == hex_text (c); });
  }

  void
  press_eyedropper ()
  {
    e2e::Rect r = eyedropper.extents ();
    desk::move_pointer (r.x + 5, r.y + r.height / 2);
    desk::press_button (1);
    ASSERT_TRUE (e2e::wait_until ([&] { return eyedropper.name () == "Sampling..."; }));
  }

  void
  release_eyedropper ()
  {
    desk::release_button (1);
    ASSERT_TRUE (e2e::wait_until ([&] { return eyedropper.name () == "🔍 Sample (hold)"; }));
  }

  static unsigned long bands_window;
  e2e::TempDir home;
  e2e::Process program;
  e2e::Xid window = 0;
  accessible::Control rgb, hex, eyedropper;
};

unsigned long EndToEnd::bands_window = 0;

} // namespace

TEST_F (EndToEnd, PickStoresTheSampledColourInTheSelectedSwatchAndItsLine)
{
  ASSERT_NO_FATAL_FAILURE (start (true));
  const std::string before = e2e::read_file (palette_path ());
  accessible::Control swatch = accessible::find (program.pid, "push button", "Swatch 6");
  ASSERT_TRUE (swatch);
  accessible::click (swatch);
  ASSERT_TRUE (readouts_show ({ 60, 190, 222 })) << "the click on swatch 6 made its colour current";

  press_eyedropper ();
  for (auto [band, colour] : { std::pair{ 0, bands::a }, { 2, bands::c }, { 1, bands::b } })
    {
      bands::point_at (band);
      EXPECT_TRUE (readouts_show (colour)) << "band " << band << " reads " << rgb.text ();
    }
  desk::move_pointer (bands::x - 30, bands::y + bands::height + 30);
  EXPECT_TRUE (readouts_show (bands::root)) << "the desktop reads " << rgb.text ();
  bands::point_at (1);
  ASSERT_TRUE (readouts_show (bands::b));
  release_eyedropper ();

  ASSERT_TRUE (e2e::wait_until ([&] { return e2e::read_file (palette_path ()) != before; }));
  std::vector<std::string> old_lines = lines_of (before),
                           new_lines = lines_of (e2e::read_file (palette_path ()));
  ASSERT_EQ (new_lines.size (), 24u);
  EXPECT_EQ (new_lines[5], line_for (bands::b));
  for (int i = 0; i < 24; i++)
    {
      if (i == 5)
        continue;
      EXPECT_EQ (new_lines[i], old_lines[i]) << "line " << i + 1;
    }

  // The swatch shows the colour inside its selection ring.
  e2e::Rect s = swatch.extents ();
  ASSERT_TRUE (e2e::wait_until (
      [&] { return desk::pixel_at (s.x + s.width / 2, s.y + s.height / 2) == bands::b; }));
  e2e::Image image = e2e::capture ({ s.x + 6, s.y + 6, s.width - 12, s.height - 12 });
  int other = 0;
  for (const Rgb &p : image.pixels)
    other += p != bands::b;
  EXPECT_EQ (other, 0) << "of " << image.pixels.size () << " pixels inside swatch 6";
}

TEST_F (EndToEnd, ReleaseWithNoSwatchSelectedWritesNoFile)
{
  ASSERT_NO_FATAL_FAILURE (start (false));
  press_eyedropper ();
  bands::point_at (2);
  ASSERT_TRUE (readouts_show (bands::c));
  // The file would be written in the same handler that restores the label.
  release_eyedropper ();
  EXPECT_TRUE (readouts_show (bands::c));
  EXPECT_FALSE (g_file_test (palette_path ().c_str (), G_FILE_TEST_EXISTS));
  EXPECT_FALSE (g_file_test ((home / ".config").c_str (), G_FILE_TEST_EXISTS));

  // Once a swatch is selected, the same pick writes the file.
  accessible::Control swatch = accessible::find (program.pid, "push button", "Swatch 1");
  ASSERT_TRUE (swatch);
  accessible::click (swatch);
  ASSERT_TRUE (readouts_show ({ 127, 127, 127 }));
  press_eyedropper ();
  bands::point_at (0);
  ASSERT_TRUE (readouts_show (bands::a));
  release_eyedropper ();
  ASSERT_TRUE (
      e2e::wait_until ([&] { return g_file_test (palette_path ().c_str (), G_FILE_TEST_EXISTS); }));
  std::vector<std::string> lines = lines_of (e2e::read_file (palette_path ()));
  ASSERT_EQ (lines.size (), 24u);
  EXPECT_EQ (lines[0], line_for (bands::a));
}

namespace
{

// What a paste from CLIPBOARD gives another program, or nothing when no text is there.
std::optional<std::string>
paste ()
{
  e2e::Process xclip;
  e2e::spawn (xclip, { "/usr/bin/xclip", "-o", "-selection", "clipboard" });
  if (!xclip.wait_exit () || !xclip.exited_with (0))
    return std::nullopt;
  return xclip.stdout_text ();
}

} // namespace

TEST_F (EndToEnd, CopiedTextOutlivesTheProgramWithAClipboardManager)
{
  e2e::Process manager;
  e2e::spawn (manager, { "/usr/bin/parcellite", "-n" }, { { "HOME", home.path } });
  ASSERT_NO_FATAL_FAILURE (start (true));
  accessible::Control swatch = accessible::find (program.pid, "push button", "Swatch 3");
  ASSERT_TRUE (swatch);
  accessible::click (swatch);
  ASSERT_TRUE (readouts_show ({ 30, 220, 111 }));

  accessible::Control copy = accessible::find (program.pid, "push button", "Copy hex value");
  ASSERT_TRUE (copy);
  accessible::click (copy);
  ASSERT_TRUE (e2e::wait_until ([] { return paste () == "#1edc6f"; }));
  // The manager has the text once it is in its history; then the program goes.
  std::string history = home / ".local/share/parcellite/history";
  EXPECT_TRUE (e2e::wait_until ([&] {
    return e2e::read_file (history).find ("#1edc6f") != std::string::npos;
  })) << "the clipboard manager never took the text";
  e2e::request_close (window);
  ASSERT_TRUE (program.wait_exit ());

  std::optional<std::string> pasted;
  EXPECT_TRUE (e2e::wait_until ([&] { return (pasted = paste ()) == "#1edc6f"; }))
      << "pasted: " << pasted.value_or ("nothing");
}

TEST_F (EndToEnd, WithoutAClipboardManagerTheTextGoesWithTheProgram)
{
  ASSERT_NO_FATAL_FAILURE (start (true));
  accessible::Control copy = accessible::find (program.pid, "push button", "Copy RGB value");
  ASSERT_TRUE (copy);
  accessible::click (copy);
  ASSERT_TRUE (e2e::wait_until ([] { return paste () == "128,128,128"; }));
  e2e::request_close (window);
  ASSERT_TRUE (program.wait_exit ());
  EXPECT_EQ (paste (), std::nullopt);
}
