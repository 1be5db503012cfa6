// The eyedropper under fast pointer motion: it keeps up with a flood of motion, and the
// memory of the process does not grow with the number of samples taken.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/state.h"
#include "bands.h"
#include "display.h"
#include "gui.h"
#include "sampler/eyedropper.h"
#include "screen.h"
#include "waiting.h"

namespace
{

int
band_x (int band, int dx)
{
  return bands::x + band * bands::width + 10 + dx;
}

// Resident memory of this process, in KiB.
long
resident_kib ()
{
  std::ifstream in ("/proc/self/status");
  std::string line;
  while (std::getline (in, line))
    if (line.rfind ("VmRSS:", 0) == 0)
      return std::stol (line.substr (6));
  return -1;
}

class FastMotion : public ::testing::Test
{
protected:
  static void
  SetUpTestSuite ()
  {
    bands_window = bands::show ();
  }
  static void
  TearDownTestSuite ()
  {
    bands_window.reset ();
  }

  void
  SetUp () override
  {
    GdkRectangle b = gui::screen_rect (state.eyedropper_button);
    desk::move_pointer (b.x + 5, b.y + b.height / 2);
    desk::press_button (1);
    ASSERT_TRUE (desk::wait_until ([] { return state.eyedropper_active; }));
  }

  void
  TearDown () override
  {
    desk::release_button (1);
    EXPECT_TRUE (desk::wait_until ([] { return !state.eyedropper_active; }));
  }

  static std::unique_ptr<desk::ColourWindow> bands_window;
};

std::unique_ptr<desk::ColourWindow> FastMotion::bands_window;

// One sample of the hold as the motion handler takes it, with the pointer moved to a pixel
// of the band first, so that every sample reads and shows a new colour.
bool
sample_band (int band, int dx)
{
  const Rgb all[] = { bands::a, bands::b, bands::c };
  desk::move_pointer (band_x (band, dx), bands::y + 10 + dx % 50);
  GdkEventMotion motion = {};
  motion.type = GDK_MOTION_NOTIFY;
  motion.window = gtk_widget_get_window (state.window);
  if (!on_motion_notify (state.window, &motion, nullptr))
    return false;
  // Let the toolkit draw now and then, as it would between motions.
  if (dx == 0)
    while (g_main_context_pending (nullptr))
      g_main_context_iteration (nullptr, FALSE);
  return gui::slider_values () == all[band];
}

} // namespace

TEST_F (FastMotion, ReadoutsEndOnTheColourUnderTheLastPosition)
{
  // Three thousand motions across the three bands as fast as the server takes them, with no
  // wait for the program in between; the last lands on band C.
  std::vector<std::pair<int, int>> points;
  for (int i = 0; i < 3000; i++)
    points.push_back ({ band_x (i % 3, i % 80), bands::y + 5 + i % 100 });
  points.push_back ({ band_x (2, 40), bands::y + 60 });
  desk::send_motions (points);
  EXPECT_TRUE (desk::wait_until ([] { return gui::slider_values () == bands::c; }, 10000));
  EXPECT_EQ (gui::text_of (state.rgb_output), rgb_text (bands::c));
  EXPECT_EQ (gui::text_of (state.hex_output), hex_text (bands::c));
  EXPECT_TRUE (state.eyedropper_active);
  desk::run_for (100);
  EXPECT_EQ (gui::slider_values (), bands::c) << "a late sample of an earlier position";
}

// The toolkit hands the motion handler about one motion per frame (some 50 a second here), so
// tens of thousands of samples are taken by calling the handler directly during a real hold.
TEST_F (FastMotion, MemoryDoesNotGrowWithTheNumberOfSamples)
{
  for (int i = 0; i < 1000; i++)
    ASSERT_TRUE (sample_band (i % 2, i % 80))
        << "step " << i << " sliders " << rgb_text (gui::slider_values ());
  long after_1000 = resident_kib ();
  constexpr int more = 10000;
  for (int i = 0; i < more; i++)
    ASSERT_TRUE (sample_band (i % 2, i % 80)) << "step " << i;
  long after_more = resident_kib ();
  ASSERT_GT (after_1000, 0);
  // Noise here is a few KiB; one leaked pixel buffer per sample comes to about 1 MiB.
  EXPECT_LT (after_more - after_1000, 512)
      << "KiB of growth: VmRSS " << after_1000 << " KiB after 1000 samples, " << after_more
      << " KiB after " << more << " more";
}
