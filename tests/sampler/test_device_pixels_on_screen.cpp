// Sampling on real pixels at the window scale of the desktop (1, or 2 for a HiDPI screen):
// every device pixel of a small area has its own colour, and the eyedropper must read each
// one under the pointer. Pointer input and screen reads are in device pixels; the toolkit's
// coordinates are logical, so they are multiplied by the scale here.
#include <gtest/gtest.h>

#include <gdk/gdkx.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/state.h"
#include "desktop.h"
#include "display.h"
#include "editor/channels.h"
#include "gui.h"
#include "oracles.h"
#include "screen.h"
#include "waiting.h"
#include "window_manager.h"

namespace
{

constexpr int area_x = 1201, area_y = 901, area_size = 6;
constexpr int patch_x = 1150, patch_y = 960;
const Rgb patch_colour{ 1, 2, 3 };

Rgb
area_colour (int i, int j)
{
  return { 30 + 37 * i, 20 + 41 * j, 250 - 9 * i - 23 * j };
}

int
scale ()
{
  return gdk_window_get_scale_factor (gtk_widget_get_window (state.window));
}

// A widget's rectangle on the screen in device pixels. The window manager may put the
// window at an odd device position, which logical coordinates cannot say.
GdkRectangle
device_rect (GtkWidget *widget)
{
  GtkAllocation a;
  gtk_widget_get_allocation (widget, &a);
  int x = 0, y = 0;
  gtk_widget_translate_coordinates (widget, state.window, 0, 0, &x, &y);
  desk::Rect window
      = desk::client_rect (gdk_x11_window_get_xid (gtk_widget_get_window (state.window)));
  int s = scale ();
  return { window.x + x * s, window.y + y * s, a.width * s, a.height * s };
}

void
point_at_middle (GtkWidget *widget)
{
  GdkRectangle r = device_rect (widget);
  desktop::move_pointer (r.x + r.width / 2, r.y + r.height / 2);
}

} // namespace

TEST (DevicePixels, ScaleIsTheDesktops)
{
  const char *wanted = g_getenv ("GDK_SCALE");
  EXPECT_EQ (scale (), wanted ? std::atoi (wanted) : 1);
}

TEST (DevicePixels, EachDevicePixelUnderThePointerIsSampled)
{
  desk::PixelWindow area ({ area_x, area_y, area_size, area_size }, area_colour);
  desk::PixelWindow patch ({ patch_x, patch_y, 20, 20 }, [] (int, int) { return patch_colour; });
  GdkRectangle w = device_rect (state.window);
  ASSERT_LT (w.x + w.width, area_x) << "the main window would cover the pattern";

  // Select a swatch with a real click, then hold the eyedropper.
  point_at_middle (state.swatch_buttons[9]);
  desktop::click_button (1);
  ASSERT_TRUE (desk::wait_until ([] { return state.selected_swatch == 9; }));
  GdkRectangle b = device_rect (state.eyedropper_button);
  desktop::move_pointer (b.x + 5 * scale (), b.y + b.height / 2);
  desktop::press_button (1);
  ASSERT_TRUE (desk::wait_until ([] { return state.eyedropper_active; }));
  EXPECT_NE (state.grabbed_seat, nullptr);

  // Between two pixels the pointer rests on a patch of another colour, so each pixel's
  // sample is seen to arrive, right or wrong.
  std::string wrong;
  for (int j = 0; j < area_size; j++)
    for (int i = 0; i < area_size; i++)
      {
        desktop::move_pointer (patch_x + 10, patch_y + 10);
        ASSERT_TRUE (desk::wait_until ([] { return gui::slider_values () == patch_colour; }));
        desktop::move_pointer (area_x + i, area_y + j);
        ASSERT_TRUE (desk::wait_until ([] { return gui::slider_values () != patch_colour; }));
        Rgb c = area_colour (i, j);
        if (gui::slider_values () != c
            || gui::text_of (state.rgb_output) != expected::rgb_readout (c))
          wrong += " (" + std::to_string (i) + "," + std::to_string (j) + ") read as "
                   + rgb_text (gui::slider_values ());
      }
  EXPECT_EQ (wrong, "") << "device pixels sampled wrong at scale " << scale ();

  // Release on pixel (3, 4): the swatch and its line of the palette file take it.
  const Rgb stored = area_colour (3, 4);
  desktop::move_pointer (area_x + 3, area_y + 4);
  ASSERT_TRUE (desk::wait_until ([stored] { return gui::slider_values () == stored; }));
  desktop::release_button (1);
  ASSERT_TRUE (desk::wait_until ([] { return !state.eyedropper_active; }));
  EXPECT_EQ (state.grabbed_seat, nullptr);
  EXPECT_STREQ (gtk_button_get_label (GTK_BUTTON (state.eyedropper_button)), "🔍 Sample (hold)");
  std::vector<std::string> lines = gui::palette_lines ();
  ASSERT_EQ (lines.size (), 24u);
  std::ostringstream want;
  want << stored.r << ' ' << stored.g << ' ' << stored.b;
  EXPECT_EQ (lines[9], want.str ());
}

// The preview is painted at the scale: every device pixel of its area shows the colour.
TEST (DevicePixels, PreviewFillsItsAreaOnDevicePixels)
{
  const Rgb c{ 7, 99, 201 };
  set_sliders_from_colour (c.r, c.g, c.b);
  GdkRectangle r = device_rect (state.preview_area);
  ASSERT_EQ (r.width, 100 * scale ());
  std::vector<Rgb> pixels;
  ASSERT_TRUE (desk::wait_until ([&] {
    pixels = desktop::capture ({ r.x, r.y, r.width, r.height }).pixels;
    return !pixels.empty () && pixels.front () == c && pixels.back () == c;
  })) << (pixels.empty ()
              ? std::string ("nothing read")
              : "corners " + rgb_text (pixels.front ()) + " and " + rgb_text (pixels.back ()))
      << " of " << r.width << "x" << r.height << " at " << r.x << "," << r.y;
  int wrong = 0;
  for (const Rgb &p : pixels)
    wrong += p != c;
  EXPECT_EQ (wrong, 0) << "of " << pixels.size () << " device pixels";
  // Just outside the area, the window's own background.
  EXPECT_NE (desktop::pixel_at (r.x - 1, r.y), c);
  EXPECT_NE (desktop::pixel_at (r.x + r.width, r.y + r.height - 1), c);
}
