// The eyedropper against what the screen really shows, at the depth and window scale of the
// desktop (with-desktop.sh --depth, --scale, --framebuffer): the real program samples pixels
// whose values the test has put on the screen, and each sample must be the pixel in Xvfb's
// framebuffer file, read without going through X. The toolkit's own read of the same pixel,
// made by this test, must agree with the framebuffer too: the colour of a pixel is what it
// always was, at every depth.
#include <gdk/gdk.h>
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <memory>
#include <string>
#include <vector>

#include "accessible.h"
#include "desktop.h"
#include "display.h"
#include "framebuffer.h"
#include "processes.h"
#include "screen.h"
#include "waiting.h"
#include "window_manager.h"

namespace
{

int
desktop_scale ()
{
  const char *s = g_getenv ("GDK_SCALE");
  return s ? std::atoi (s) : 1;
}

// The toolkit's read of one device pixel, through a display of this test's own at scale 1.
Rgb
toolkit_pixel (int x, int y)
{
  static GdkDisplay *display = [] {
    std::string scale = g_getenv ("GDK_SCALE") ? g_getenv ("GDK_SCALE") : "";
    g_unsetenv ("GDK_SCALE");
    GdkDisplay *d = gdk_display_open (g_getenv ("DISPLAY"));
    if (!scale.empty ())
      g_setenv ("GDK_SCALE", scale.c_str (), TRUE);
    return d;
  }();
  GdkWindow *root = gdk_screen_get_root_window (gdk_display_get_default_screen (display));
  GdkPixbuf *pixbuf = gdk_pixbuf_get_from_window (root, x, y, 1, 1);
  if (!pixbuf)
    return { -1, -1, -1 };
  const guchar *p = gdk_pixbuf_get_pixels (pixbuf);
  Rgb c{ p[0], p[1], p[2] };
  g_object_unref (pixbuf);
  return c;
}

// Pixel values that use every bit of the visual's fields, different from their neighbours.
unsigned long
mixed_pixel (const desk::Framebuffer &fb, unsigned seed)
{
  unsigned long h = seed * 2654435761u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return h & (fb.red_mask | fb.green_mask | fb.blue_mask);
}

std::string
where (int x, int y)
{
  return "(" + std::to_string (x) + "," + std::to_string (y) + ")";
}

class FramebufferRead : public ::testing::Test
{
protected:
  void
  SetUp () override
  {
    ASSERT_GT (fb.depth, 0);
    // The accessibility bridge is what lets the test read the readout.
    desk::spawn_huevane (program, home.path, {}, { { "NO_AT_BRIDGE", "", true } });
    ASSERT_TRUE (desktop::wait_for_window (program.pid)) << "the program never showed its window";
    rgb = desk::find_accessible (program.pid, "text", "RGB value");
    eyedropper = desk::find_accessible (program.pid, "push button", "Sample colour");
    ASSERT_TRUE (rgb && eyedropper);
    point_at_eyedropper ();
  }

  void
  TearDown () override
  {
    desktop::release_button (1);
  }

  // The toolkit gives accessible extents in logical pixels; the pointer moves in device ones.
  void
  point_at_eyedropper ()
  {
    desk::Rect r = eyedropper.extents ();
    int s = desktop_scale ();
    desktop::move_pointer ((r.x + 5) * s, (r.y + r.height / 2) * s);
  }

  void
  hold_eyedropper ()
  {
    point_at_eyedropper ();
    desktop::press_button (1);
    EXPECT_TRUE (desk::wait_until ([&] { return eyedropper.name () == "Sampling..."; }))
        << "the eyedropper never began sampling";
  }

  // Points the held eyedropper at each pixel in turn; what the readout showed where it was not
  // the framebuffer's pixel (or the toolkit's read was not either), "" when all were. Xvfb
  // draws the pointer into its framebuffer, so the framebuffer is read before the hold, with
  // the pointer away from every point.
  std::string
  samples_against_framebuffer (const std::vector<std::pair<int, int>> &points)
  {
    std::string wrong;
    std::vector<Rgb> wanted;
    for (auto [x, y] : points)
      {
        Rgb want = fb.colour (x, y);
        // A sample the same as the one before would pass without having been taken.
        if (!wanted.empty () && want == wanted.back ())
          ADD_FAILURE () << "two pixels in a row alike at " << where (x, y);
        wanted.push_back (want);
        Rgb toolkit = toolkit_pixel (x, y);
        if (toolkit != want)
          wrong += " " + where (x, y) + ": framebuffer " + rgb_text (want) + ", toolkit's read "
                   + rgb_text (toolkit) + ";";
      }
    hold_eyedropper ();
    for (size_t i = 0; i < points.size (); i++)
      {
        auto [x, y] = points[i];
        desktop::move_pointer (x, y);
        if (!desk::wait_until ([&] { return rgb.text () == rgb_text (wanted[i]); }, 3000))
          wrong += " " + where (x, y) + ": framebuffer " + rgb_text (wanted[i]) + ", sampled "
                   + rgb.text () + ";";
      }
    return wrong;
  }

  // A window of mixed pixel values at (x, y), w × h device pixels.
  std::unique_ptr<desk::PixelWindow>
  pattern (int x, int y, int w, int h, unsigned seed)
  {
    std::vector<unsigned long> pixels;
    for (int i = 0; i < w * h; i++)
      pixels.push_back (mixed_pixel (fb, seed + unsigned (i)));
    return std::make_unique<desk::PixelWindow> (desk::Rect{ x, y, w, h }, pixels);
  }

  desk::Framebuffer fb;
  desk::TempDir home;
  desk::Process program;
  desk::Accessible rgb, eyedropper;
};

} // namespace

TEST_F (FramebufferRead, CornersAndTheLastColumnAndRowReadAsTheFramebuffer)
{
  const int w = fb.width, h = fb.height, n = 4;
  std::vector<std::unique_ptr<desk::PixelWindow>> windows;
  windows.push_back (pattern (0, 0, n, n, 1));
  windows.push_back (pattern (w - n, 0, n, n, 100));
  windows.push_back (pattern (0, h - n, n, n, 200));
  windows.push_back (pattern (w - n, h - n, n, n, 300));
  windows.push_back (pattern (w - n, h / 2, n, n, 400));
  windows.push_back (pattern (w / 2, h - n, n, n, 500));
  std::string wrong = samples_against_framebuffer ({
      { 0, 0 },
      { 1, 0 },
      { 0, 1 },
      { w - 1, 0 },
      { w - 2, 0 },
      { w - 1, 1 },
      { 0, h - 1 },
      { 1, h - 1 },
      { 0, h - 2 },
      { w - 1, h - 1 },
      { w - 2, h - 1 },
      { w - 1, h - 2 },
      { w - 1, h / 2 + 1 },
      { w - 1, h / 2 + 2 },
      { w - 2, h / 2 + 2 },
      { w / 2 + 1, h - 1 },
      { w / 2 + 2, h - 1 },
      { w / 2 + 2, h - 2 },
  });
  EXPECT_EQ (wrong, "") << "at depth " << fb.depth << ", scale " << desktop_scale ();
}

// #336699 as the server makes it a pixel value (XAllocColor), read as it has always been.
TEST_F (FramebufferRead, AColourReadsAsItAlwaysDidAtThisDepth)
{
  struct Case
  {
    int depth;
    Rgb reads;
  };
  const Case measured[] = {
    { 15, { 49, 99, 156 } },
    { 16, { 49, 101, 156 } },
    { 24, { 51, 102, 153 } },
    { 30, { 51, 102, 153 } },
  };
  Display *d = desk::display ();
  XColor colour{};
  colour.red = 0x3333, colour.green = 0x6666, colour.blue = 0x9999;
  ASSERT_TRUE (XAllocColor (d, DefaultColormap (d, DefaultScreen (d)), &colour));
  const int x = fb.width - 40, y = 40;
  std::vector<unsigned long> pixels (16 * 16, colour.pixel);
  desk::PixelWindow patch ({ x, y, 16, 16 }, pixels);
  // A neighbour of another colour, so that the sample is seen to arrive.
  auto other = pattern (x - 16, y, 16, 16, 7);

  std::string wrong = samples_against_framebuffer ({ { x - 8, y + 8 }, { x + 8, y + 8 } });
  EXPECT_EQ (wrong, "");
  bool known = false;
  for (const Case &c : measured)
    if (c.depth == fb.depth)
      {
        known = true;
        EXPECT_EQ (rgb.text (), rgb_text (c.reads)) << "at depth " << fb.depth;
      }
  EXPECT_TRUE (known) << "no measured value for depth " << fb.depth;
}

// With a compositing manager, the screen is what it composes: a pixel under a translucent
// window is a blend of the window and what lies below, and the sample is that blend.
TEST_F (FramebufferRead, APixelUnderATranslucentWindowReadsAsComposed)
{
  Display *d = desk::display ();
  Atom manager
      = XInternAtom (d, ("_NET_WM_CM_S" + std::to_string (DefaultScreen (d))).c_str (), False);
  ASSERT_EQ (XGetSelectionOwner (d, manager), 0u) << "a compositing manager already runs";
  desk::Process picom;
  desk::spawn (picom, { "picom", "--backend", "xrender", "--config", "/dev/null" });
  ASSERT_TRUE (desk::wait_until ([&] { return XGetSelectionOwner (d, manager) != 0; }, 10000,
                                 "picom owning the compositing manager's selection"))
      << picom.stderr_text ();

  const int x = fb.width - 200, y = 200, size = 40;
  auto below = pattern (x, y, size, size, 11);
  std::vector<unsigned long> white (size_t (size) * size / 4,
                                    fb.red_mask | fb.green_mask | fb.blue_mask);
  desk::PixelWindow veil ({ x + size / 4, y + size / 4, size / 2, size / 2 }, white);
  // Half opaque: white over each pixel of the pattern.
  unsigned long half = 0x7fffffff;
  XChangeProperty (d, veil.id, XInternAtom (d, "_NET_WM_WINDOW_OPACITY", False), XA_CARDINAL, 32,
                   PropModeReplace, reinterpret_cast<unsigned char *> (&half), 1);
  desk::sync ();
  const int px = x + size / 2, py = y + size / 2;
  const unsigned long under = mixed_pixel (fb, 11 + unsigned ((size / 2) * size + size / 2));
  ASSERT_TRUE (
      desk::wait_until ([&] { return fb.pixel (px, py) != under && fb.pixel (px, py) != white[0]; },
                        5000, "the framebuffer showing a blend under the translucent window"));

  std::string wrong = samples_against_framebuffer ({ { px, py }, { px + 1, py }, { px, py + 1 } });
  EXPECT_EQ (wrong, "") << "at depth " << fb.depth << ", scale " << desktop_scale ();
  picom.end ();
}
