// The eyedropper under fast pointer motion: it keeps up with a flood of motion. That memory does
// not grow with the number of samples is measured by bench/growth.cpp.
#include <gtest/gtest.h>

#include <string>

#include "app/state.h"
#include "bands.h"
#include "desktop.h"
#include "display.h"
#include "gui.h"
#include "oracles.h"
#include "screen.h"
#include "waiting.h"

namespace
{

int
band_x (int band, int dx)
{
  return bands::x + band * bands::width + 10 + dx;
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
    desktop::move_pointer (b.x + 5, b.y + b.height / 2);
    desktop::press_button (1);
    ASSERT_TRUE (desk::wait_until ([] { return state.eyedropper_active; }));
  }

  void
  TearDown () override
  {
    desktop::release_button (1);
    EXPECT_TRUE (desk::wait_until ([] { return !state.eyedropper_active; }));
  }

  static std::unique_ptr<desk::PixelWindow> bands_window;
};

std::unique_ptr<desk::PixelWindow> FastMotion::bands_window;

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
  EXPECT_EQ (gui::text_of (state.rgb_output), expected::rgb_readout (bands::c));
  EXPECT_EQ (gui::text_of (state.hex_output), expected::hex_readout (bands::c));
  EXPECT_TRUE (state.eyedropper_active);
  desk::run_for (100);
  EXPECT_EQ (gui::slider_values (), bands::c) << "a late sample of an earlier position";
}
