// The eyedropper when the screen cannot be read back. On the pointer's own screen a read of
// one pixel always succeeds, so the failure is made here: once the program has found the
// screen readable, this test program makes every read of the toolkit's X connection yield
// nothing, and counts them. Everything else is real: the window, the pointer grab, XTest
// input and the driver's own reads of the screen.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <gdk/gdkx.h>
#include <string>
#include <vector>

#include "app/state.h"
#include "desktop.h"
#include "display.h"
#include "gui.h"
#include "sampler/screen_probe.h"
#include "screen.h"
#include "waiting.h"

namespace
{

int reads = 0;
bool reads_fail = false;

} // namespace

extern "C" XImage *
XGetImage (Display *d, Drawable w, int x, int y, unsigned width, unsigned height,
           unsigned long planes, int format)
{
  using Real = XImage *(*)(Display *, Drawable, int, int, unsigned, unsigned, unsigned long, int);
  static Real real = reinterpret_cast<Real> (dlsym (RTLD_NEXT, "XGetImage"));
  if (reads_fail && d == GDK_DISPLAY_XDISPLAY (gdk_display_get_default ()))
    {
      reads++;
      return nullptr;
    }
  return real (d, w, x, y, width, height, planes, format);
}

TEST (UnreadableScreen, HoldStoresWhatTheSlidersHeld)
{
  desk::paint_root ({ 200, 10, 10 });
  ASSERT_TRUE (root_window_readable ());
  reads_fail = true;
  gui::click (state.swatch_buttons[3]);
  ASSERT_TRUE (desk::wait_until ([] { return state.selected_swatch == 3; }));
  const Rgb before = gui::slider_values ();
  ASSERT_EQ (before, (Rgb{ 127, 127, 127 })) << "swatch 3 holds the default colour";

  // The keyboard stays with the entry during the hold.
  gui::focus (state.entry_g);

  GdkRectangle b = gui::screen_rect (state.eyedropper_button);
  desktop::move_pointer (b.x + 5, b.y + b.height / 2);
  desktop::press_button (1);
  ASSERT_TRUE (desk::wait_until ([] { return state.eyedropper_active; }));
  EXPECT_NE (state.grabbed_seat, nullptr);
  EXPECT_STREQ (gtk_button_get_label (GTK_BUTTON (state.eyedropper_button)), "Sampling...");
  int reads_at_press = reads;
  EXPECT_EQ (reads_at_press, 1);

  for (int i = 0; i < 20; i++)
    {
      desktop::move_pointer (900 + 10 * i, 700 + 5 * i);
      gui::settle ();
    }
  ASSERT_TRUE (desk::wait_until ([reads_at_press] { return reads > reads_at_press; }));
  EXPECT_EQ (gui::slider_values (), before);
  EXPECT_EQ (gui::text_of (state.rgb_output), "127,127,127");
  EXPECT_EQ (gui::text_of (state.hex_output), "#7f7f7f");

  gui::key ("BackSpace");
  EXPECT_TRUE (desk::wait_until ([] { return gui::slider_values () == Rgb{ 127, 12, 127 }; }));
  EXPECT_TRUE (state.eyedropper_active);

  desktop::release_button (1);
  ASSERT_TRUE (desk::wait_until ([] { return !state.eyedropper_active; }));
  EXPECT_EQ (state.grabbed_seat, nullptr);
  std::vector<std::string> lines = gui::palette_lines ();
  ASSERT_EQ (lines.size (), 24u);
  EXPECT_EQ (lines[3], "127 12 127");
  for (int i = 0; i < 24; i++)
    {
      if (i == 3)
        continue;
      EXPECT_EQ (lines[i], "127 127 127") << "line " << i + 1;
    }
}
