// The screen of the X display, pixel by pixel.
#include "screen.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <glib.h>
#include <utility>

#include "display.h"
#include "processes.h"
#include "waiting.h"

namespace desk
{

namespace
{

// Reads pixels back from the root window and puts up windows of known colours, so that tests can
// compare what the server shows with what they expect. Both kinds of window go through
// create_window; a pattern is first drawn into a pixmap that becomes the background. Painting the
// root and putting up a pattern end by polling the screen, while a single-colour window returns
// without checking its pixels. Colours are packed as eight bits each of red, green and blue, so
// 0xff8000 is (255, 128, 0); patterns are checked by raw value and do not depend on this layout.
Rgb
colour_of (unsigned long pixel)
{
  return { int ((pixel >> 16) & 0xff), int ((pixel >> 8) & 0xff), int (pixel & 0xff) };
}

unsigned long
pixel_of (Rgb c)
{
  return (static_cast<unsigned long> (c.r) << 16) | (static_cast<unsigned long> (c.g) << 8)
         | static_cast<unsigned long> (c.b);
}

// The raw pixel value, -1 where it cannot be read.
long long
pixel_value_at (int x, int y)
{
  Display *dpy = display ();
  XImage *image = XGetImage (dpy, DefaultRootWindow (dpy), x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image)
    return -1;
  // The wider signed type keeps -1 apart from pixel values, even 0xffffffff.
  long long value = static_cast<long long> (XGetPixel (image, 0, 0));
  XDestroyImage (image);
  return value;
}

void
wait_for_pixel (int x, int y, Rgb colour)
{
  if (!wait_until (
          [&] { return pixel_value_at (x, y) == static_cast<long long> (pixel_of (colour)); },
          2000))
    give_up ("(" + std::to_string (x) + "," + std::to_string (y) + ") never showed its colour");
}

// A window at `where`, filled with its background (a pixel value or a pixmap), that the
// window manager leaves alone unless managed.
Xid
create_window (Rect where, unsigned long mask, XSetWindowAttributes &attrs, bool managed,
               bool keep_above)
{
  Display *d = display ();
  // Set in both cases, since the mask below includes CWOverrideRedirect regardless; the caller's
  // mask must name the background field it filled in.
  attrs.override_redirect = managed ? False : True;
  Xid id = XCreateWindow (d, DefaultRootWindow (d), where.x, where.y, unsigned (where.width),
                          unsigned (where.height), 0, CopyFromParent, InputOutput, CopyFromParent,
                          mask | CWOverrideRedirect, &attrs);
  // Ask to be placed where we say, not where the window manager would choose.
  XSizeHints hints{};
  hints.flags = USPosition | PPosition | USSize;
  hints.x = where.x;
  hints.y = where.y;
  hints.width = where.width;
  hints.height = where.height;
  XSetWMNormalHints (d, id, &hints);
  // Written before the window is mapped, because a window manager reads the initial state when it
  // takes the window on.
  if (keep_above)
    {
      Atom above = XInternAtom (d, "_NET_WM_STATE_ABOVE", False);
      XChangeProperty (d, id, XInternAtom (d, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                       reinterpret_cast<unsigned char *> (&above), 1);
    }
  XMapRaised (d, id);
  sync ();
  return id;
}

// An unmanaged window above the others whose background is the pattern of pixel values,
// once the screen shows its corners.
Xid
pattern_window (Rect where, const std::function<unsigned long (int, int)> &pixel)
{
  Display *dpy = display ();
  Window root = DefaultRootWindow (dpy);
  int screen = DefaultScreen (dpy);
  int depth = DefaultDepth (dpy, screen);
  // One image sent in one request: a large pattern is up at once.
  char *data = static_cast<char *> (std::malloc (size_t (where.width) * where.height * 4));
  // Zero bytes per line lets Xlib work out the row length. Four bytes per pixel are enough for
  // depths up to 32, and the image takes over the buffer.
  XImage *image = XCreateImage (dpy, DefaultVisual (dpy, screen), depth, ZPixmap, 0, data,
                                where.width, where.height, 32, 0);
  for (int j = 0; j < where.height; j++)
    for (int i = 0; i < where.width; i++)
      XPutPixel (image, i, j, pixel (i, j));
  Pixmap pixmap = XCreatePixmap (dpy, root, where.width, where.height, depth);
  GC gc = XCreateGC (dpy, pixmap, 0, nullptr);
  XPutImage (dpy, pixmap, gc, image, 0, 0, 0, 0, where.width, where.height);
  XFreeGC (dpy, gc);
  // This frees the malloc'ed buffer too, so data must not be freed separately.
  XDestroyImage (image);
  // The pattern is the window's background, which the server paints by itself: no drawing
  // on exposure is needed however the window is covered and uncovered.
  XSetWindowAttributes attrs{};
  attrs.background_pixmap = pixmap;
  Xid id = create_window (where, CWBackPixmap, attrs, false, false);
  // The server keeps the contents for as long as the window uses them as its background, so our
  // own id can go.
  XFreePixmap (dpy, pixmap);
  // The steps land on the first and last row and column: a height of 40 gives j = 0 and 39. A
  // height of 1 gives just 0, where the minimum step of 1 lets the loop end.
  for (int j = 0; j < where.height; j += std::max (1, where.height - 1))
    for (int i = 0; i < where.width; i += std::max (1, where.width - 1))
      if (!wait_until (
              [&] {
                return pixel_value_at (where.x + i, where.y + j)
                       == static_cast<long long> (pixel (i, j));
              },
              2000))
        give_up ("(" + std::to_string (where.x + i) + "," + std::to_string (where.y + j)
                 + ") never showed its pixel");
  return id;
}

} // namespace

std::vector<Rect>
solid_areas (const Image &image, Rgb colour, int min_run)
{
  const int w = image.area.width, h = image.area.height;
  auto idx = [w] (int x, int y) { return size_t (y) * size_t (w) + size_t (x); };
  std::vector<int> hrun (size_t (w) * size_t (h), 0), vrun (hrun.size (), 0);
  // Run lengths through each pixel of the colour, along its row and along its column.
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w;)
      {
        int end = x;
        while (end < w && image.at (end, y) == colour)
          end++;
        for (int i = x; i < end; i++)
          hrun[idx (i, y)] = end - x;
        x = end == x ? x + 1 : end;
      }
  for (int x = 0; x < w; x++)
    for (int y = 0; y < h;)
      {
        int end = y;
        while (end < h && image.at (x, end) == colour)
          end++;
        for (int i = y; i < end; i++)
          vrun[idx (x, i)] = end - y;
        y = end == y ? y + 1 : end;
      }
  std::vector<char> solid (hrun.size ());
  for (size_t i = 0; i < solid.size (); i++)
    solid[i] = hrun[i] >= min_run && vrun[i] >= min_run;

  std::vector<Rect> areas;
  std::vector<std::pair<int, int>> stack;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      {
        if (!solid[idx (x, y)])
          continue;
        int x0 = x, y0 = y, x1 = x, y1 = y;
        solid[idx (x, y)] = 0;
        stack.push_back ({ x, y });
        while (!stack.empty ())
          {
            auto [cx, cy] = stack.back ();
            stack.pop_back ();
            x0 = std::min (x0, cx), x1 = std::max (x1, cx);
            y0 = std::min (y0, cy), y1 = std::max (y1, cy);
            const std::pair<int, int> next[]
                = { { cx + 1, cy }, { cx - 1, cy }, { cx, cy + 1 }, { cx, cy - 1 } };
            for (auto [nx, ny] : next)
              if (nx >= 0 && ny >= 0 && nx < w && ny < h && solid[idx (nx, ny)])
                {
                  solid[idx (nx, ny)] = 0;
                  stack.push_back ({ nx, ny });
                }
          }
        areas.push_back ({ image.area.x + x0, image.area.y + y0, x1 - x0 + 1, y1 - y0 + 1 });
      }
  return areas;
}

void
paint_root (Rgb colour)
{
  gchar *solid = g_strdup_printf ("#%02x%02x%02x", colour.r, colour.g, colour.b);
  std::optional<std::string> ran = run ({ "xsetroot", "-solid", solid });
  g_free (solid);
  if (!ran)
    give_up ("xsetroot failed");
  // A corner of the screen that no window covers.
  Display *dpy = display ();
  wait_for_pixel (DisplayWidth (dpy, DefaultScreen (dpy)) - 1,
                  DisplayHeight (dpy, DefaultScreen (dpy)) - 1, colour);
}

PixelWindow::PixelWindow (Rect where, Rgb colour, bool keep_above, bool managed)
{
  XSetWindowAttributes attrs{};
  attrs.background_pixel = pixel_of (colour);
  id = create_window (where, CWBackPixel, attrs, managed, keep_above);
}

PixelWindow::PixelWindow (Rect where, const std::function<Rgb (int, int)> &colour)
    : id (pattern_window (where, [&colour] (int i, int j) { return pixel_of (colour (i, j)); }))
{
}

PixelWindow::PixelWindow (Rect where, const std::vector<unsigned long> &pixels)
    : id (pattern_window (where, [&pixels, &where] (int i, int j) {
        return pixels[size_t (j) * size_t (where.width) + size_t (i)];
      }))
{
}

PixelWindow::~PixelWindow ()
{
  XDestroyWindow (display (), id);
  sync ();
}

void
PixelWindow::raise () const
{
  XRaiseWindow (display (), id);
  sync ();
}

void
PixelWindow::set_title (const std::string &title) const
{
  XStoreName (display (), id, title.c_str ());
  sync ();
}

} // namespace desk
