// The real program driven from outside as a user drives it: known colours on the screen, a
// swatch chosen with a click, the eyedropper held with real pointer input and moved across
// the colours, the palette file read back; and the clipboard after the program has gone.
#include <glib.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "accessible.h"
#include "bands.h"
#include "clipboard.h"
#include "desktop.h"
#include "files.h"
#include "oracles.h"
#include "processes.h"
#include "screen.h"
#include "waiting.h"

namespace
{

// The program on a desktop with known colours: the root painted, three bands of a window of
// the test's own beside it.
class EndToEnd : public ::testing::Test
{
protected:
  // Runs once for the suite, so every test samples the same painted root and the same bands
  // window.
  static void
  SetUpTestSuite ()
  {
    desk::paint_root (bands::root);
    bands_window = bands::show ();
  }
  static void
  TearDownTestSuite ()
  {
    bands_window.reset ();
  }

  // A test that failed while it held the eyedropper leaves no button held for the next one.
  void
  TearDown () override
  {
    desktop::release_button (1);
  }

  void
  start (bool with_palette)
  {
    if (with_palette)
      {
        g_mkdir_with_parents ((home / ".config").c_str (), 0755);
        desk::write_file (palette_path (), desk::distinct_palette_text ());
      }
    // The accessibility bridge is what lets the test find the controls by name.
    desk::spawn_huevane (program, home.path, {}, { { "NO_AT_BRIDGE", "", true } });
    std::optional<desktop::Window> shown = desktop::wait_for_window (program.pid);
    ASSERT_TRUE (shown) << "the program never showed its window";
    window = *shown;
    ASSERT_LT (window.frame.x + window.frame.width, bands::x)
        << "the window would cover the test's colours";
    rgb = desk::find_accessible (program.pid, "text", "RGB value");
    hex = desk::find_accessible (program.pid, "text", "Hex value");
    eyedropper = desk::find_accessible (program.pid, "push button", "Sample colour");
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
    // Both readouts are read afresh on each try and must match in the same try, so an update that
    // has reached only one of them does not count.
    return desk::wait_until ([&] {
      return rgb.text () == expected::rgb_readout (c) && hex.text () == expected::hex_readout (c);
    });
  }

  void
  press_eyedropper ()
  {
    desk::Rect r = desktop::on_screen (window, eyedropper);
    desktop::move_pointer (r.x + 5, r.y + r.height / 2);
    desktop::press_button (1);
    ASSERT_TRUE (desk::wait_until ([&] { return eyedropper.name () == "Sampling..."; }));
  }

  void
  release_eyedropper ()
  {
    desktop::release_button (1);
    ASSERT_TRUE (desk::wait_until ([&] { return eyedropper.name () == "Sample colour"; }));
  }

  static std::unique_ptr<desk::PixelWindow> bands_window;
  desk::TempDir home;
  desk::Process program;
  desktop::Window window;
  desk::Accessible rgb, hex, eyedropper;
};

std::unique_ptr<desk::PixelWindow> EndToEnd::bands_window;

} // namespace

TEST_F (EndToEnd, PickStoresTheSampledColourInTheSelectedSwatchAndItsLine)
{
  ASSERT_NO_FATAL_FAILURE (start (true));
  const std::string before = desk::read_file (palette_path ());
  desk::Accessible swatch = desk::find_accessible (program.pid, "radio button", "Swatch 6");
  ASSERT_TRUE (swatch);
  desktop::click (window, swatch);
  ASSERT_TRUE (readouts_show ({ 60, 190, 222 })) << "the click on swatch 6 made its colour current";

  press_eyedropper ();
  for (auto [band, colour] : { std::pair{ 0, bands::a }, { 2, bands::c }, { 1, bands::b } })
    {
      bands::point_at (band);
      EXPECT_TRUE (readouts_show (colour)) << "band " << band << " reads " << rgb.text ();
    }
  desktop::move_pointer (bands::x - 30, bands::y + bands::height + 30);
  EXPECT_TRUE (readouts_show (bands::root)) << "the desktop reads " << rgb.text ();
  bands::point_at (1);
  ASSERT_TRUE (readouts_show (bands::b));
  release_eyedropper ();

  ASSERT_TRUE (desk::wait_until ([&] { return desk::read_file (palette_path ()) != before; }));
  std::vector<std::string> old_lines = desk::lines_of (before),
                           new_lines = desk::lines_of (desk::read_file (palette_path ()));
  ASSERT_EQ (new_lines.size (), 24u);
  EXPECT_EQ (new_lines[5], desk::palette_line (bands::b));
  for (int i = 0; i < 24; i++)
    {
      if (i == 5)
        continue;
      EXPECT_EQ (new_lines[i], old_lines[i]) << "line " << i + 1;
    }

  // The swatch shows the colour inside its selection ring.
  desk::Rect s = desktop::on_screen (window, swatch);
  ASSERT_TRUE (desk::wait_until (
      [&] { return desktop::pixel_at (s.x + s.width / 2, s.y + s.height / 2) == bands::b; }));
  desk::Image image = desktop::capture ({ s.x + 6, s.y + 6, s.width - 12, s.height - 12 });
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
  desk::Accessible swatch = desk::find_accessible (program.pid, "radio button", "Swatch 1");
  ASSERT_TRUE (swatch);
  desktop::click (window, swatch);
  ASSERT_TRUE (readouts_show ({ 127, 127, 127 }));
  press_eyedropper ();
  bands::point_at (0);
  ASSERT_TRUE (readouts_show (bands::a));
  release_eyedropper ();
  ASSERT_TRUE (desk::wait_until (
      [&] { return g_file_test (palette_path ().c_str (), G_FILE_TEST_EXISTS); }));
  std::vector<std::string> lines = desk::lines_of (desk::read_file (palette_path ()));
  ASSERT_EQ (lines.size (), 24u);
  EXPECT_EQ (lines[0], desk::palette_line (bands::a));
}

TEST_F (EndToEnd, CopiedTextOutlivesTheProgramWithAClipboardManager)
{
  desk::Process manager;
  desk::spawn (manager, { "/usr/bin/parcellite", "-n" }, { { "HOME", home.path } });
  ASSERT_NO_FATAL_FAILURE (start (true));
  desk::Accessible swatch = desk::find_accessible (program.pid, "radio button", "Swatch 3");
  ASSERT_TRUE (swatch);
  desktop::click (window, swatch);
  ASSERT_TRUE (readouts_show ({ 30, 220, 111 }));

  desk::Accessible copy = desk::find_accessible (program.pid, "push button", "Copy hex value");
  ASSERT_TRUE (copy);
  desktop::click (window, copy);
  ASSERT_TRUE (desk::wait_until ([] { return desk::paste () == "#1edc6f"; }));
  // The manager has the text once it is in its history; then the program goes.
  std::string history = home / ".local/share/parcellite/history";
  EXPECT_TRUE (desk::wait_until ([&] {
    return desk::read_file (history).find ("#1edc6f") != std::string::npos;
  })) << "the clipboard manager never took the text";
  desktop::close_window (window);
  ASSERT_TRUE (program.wait_exit ());

  std::optional<std::string> pasted;
  EXPECT_TRUE (desk::wait_until ([&] { return (pasted = desk::paste ()) == "#1edc6f"; }))
      << "pasted: " << pasted.value_or ("nothing");
}

TEST_F (EndToEnd, WithoutAClipboardManagerTheTextGoesWithTheProgram)
{
  ASSERT_NO_FATAL_FAILURE (start (true));
  desk::Accessible copy = desk::find_accessible (program.pid, "push button", "Copy RGB value");
  ASSERT_TRUE (copy);
  desktop::click (window, copy);
  ASSERT_TRUE (desk::wait_until ([] { return desk::paste () == "128,128,128"; }));
  desktop::close_window (window);
  ASSERT_TRUE (program.wait_exit ());
  EXPECT_EQ (desk::paste (), std::nullopt);
}
