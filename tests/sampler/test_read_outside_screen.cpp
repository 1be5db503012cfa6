// A read of a pixel the root window does not have: the X server answers the request with an
// error. The real pointer cannot leave the screen, so this test program moves the position
// the toolkit reports past the screen's edge; the read, the X server's error and everything
// else are real. The sample is skipped: the colour stays, nothing is printed, and the next
// read on the screen samples as before.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <gdk/gdkx.h>
#include <string>
#include <unistd.h>

#include "app/state.h"
#include "desktop.h"
#include "display.h"
#include "editor/channels.h"
#include "files.h"
#include "gui.h"
#include "screen.h"
#include "waiting.h"

namespace
{

// Where the toolkit reports the pointer while `outside` holds, in logical pixels.
bool outside = false;
double outside_x = 0, outside_y = 0;
int failed_reads = 0;

// What the program writes to its standard output and error while the object lives.
struct CapturedOutput
{
  desk::TempDir dir;
  int saved[2] = { dup (1), dup (2) };
  CapturedOutput ()
  {
    std::fflush (nullptr);
    int fd = creat ((dir / "output").c_str (), 0600);
    dup2 (fd, 1);
    dup2 (fd, 2);
    close (fd);
  }
  std::string
  text ()
  {
    std::fflush (nullptr);
    return desk::read_file (dir / "output");
  }
  ~CapturedOutput ()
  {
    std::fflush (nullptr);
    dup2 (saved[0], 1);
    dup2 (saved[1], 2);
    close (saved[0]);
    close (saved[1]);
  }
};

} // namespace

extern "C" void
gdk_device_get_position_double (GdkDevice *device, GdkScreen **screen, gdouble *x, gdouble *y)
{
  using Real = void (*) (GdkDevice *, GdkScreen **, gdouble *, gdouble *);
  static Real real = reinterpret_cast<Real> (dlsym (RTLD_NEXT, "gdk_device_get_position_double"));
  real (device, screen, x, y);
  if (outside)
    *x = outside_x, *y = outside_y;
}

extern "C" XImage *
XGetImage (Display *d, Drawable w, int x, int y, unsigned width, unsigned height,
           unsigned long planes, int format)
{
  using Real = XImage *(*)(Display *, Drawable, int, int, unsigned, unsigned, unsigned long, int);
  static Real real = reinterpret_cast<Real> (dlsym (RTLD_NEXT, "XGetImage"));
  XImage *image = real (d, w, x, y, width, height, planes, format);
  if (!image && d == GDK_DISPLAY_XDISPLAY (gdk_display_get_default ()))
    failed_reads++;
  return image;
}

TEST (ReadOutsideScreen, AnXErrorSkipsTheSampleSilentlyAndTheNextReadSamples)
{
  const Rgb patch_colour{ 17, 201, 99 };
  desk::PixelWindow patch ({ 1100, 800, 40, 40 }, patch_colour, false, false);
  GdkWindow *root = gdk_get_default_root_window ();
  int w = gdk_window_get_width (root), h = gdk_window_get_height (root);
  struct Place
  {
    const char *what;
    double x, y;
  };
  const Place places[] = {
    { "one past the last column", double (w), 10 },   { "one past the last row", 10, double (h) },
    { "left of the first column", -1, 10 },           { "above the first row", 10, -1 },
    { "far off the corner", w + 5000.0, h + 5000.0 },
  };
  for (const Place &p : places)
    {
      const Rgb before{ 40, 50, 60 };
      set_sliders_from_colour (before.r, before.g, before.b);
      outside = true;
      outside_x = p.x, outside_y = p.y;
      failed_reads = 0;
      std::string printed;
      bool pressed = false;
      int motions_read = 0;
      {
        CapturedOutput output;
        GdkRectangle b = gui::screen_rect (state.eyedropper_button);
        desktop::move_pointer (b.x + 5, b.y + b.height / 2);
        desktop::press_button (1);
        pressed = desk::wait_until ([] { return state.eyedropper_active && failed_reads >= 1; });
        // Over the patch, where the real pointer is: each motion is read, and fails.
        for (int i = 0; i < 3; i++)
          {
            int reads = failed_reads;
            desktop::move_pointer (1110 + i, 810 + i);
            motions_read += desk::wait_until ([reads] { return failed_reads > reads; });
          }
        printed = output.text ();
      }
      ASSERT_TRUE (pressed) << p.what << ": the press began no hold, or its read did not fail";
      EXPECT_EQ (motions_read, 3) << p.what;
      EXPECT_EQ (gui::slider_values (), before) << p.what;
      EXPECT_EQ (gui::text_of (state.rgb_output), rgb_text (before)) << p.what;
      EXPECT_EQ (printed, "") << p.what;

      // Back on the screen, the hold samples again.
      outside = false;
      desktop::move_pointer (1120, 820);
      EXPECT_TRUE (desk::wait_until ([&] { return gui::slider_values () == patch_colour; }))
          << p.what << ": after the failed reads the sample is "
          << rgb_text (gui::slider_values ());
      desktop::release_button (1);
      ASSERT_TRUE (desk::wait_until ([] { return !state.eyedropper_active; })) << p.what;
    }
}
