// Known colours on the screen for the sampler's tests.
#include "screen_colours.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <glib.h>
#include <vector>

#include "desktop.h"

namespace screen_colours
{

namespace
{

unsigned long
pixel_value (Rgb c)
{
  // Packs the channels as 0xRRGGBB, so 201,13,77 becomes 0xc90d4d. Each must lie within 0 to 255,
  // or it spills into its neighbours.
  return (static_cast<unsigned long> (c.r) << 16) | (static_cast<unsigned long> (c.g) << 8)
         | static_cast<unsigned long> (c.b);
}

void
wait_for_pixel (int x, int y, Rgb colour)
{
  // Up to 2000 looks with a millisecond's sleep after each, so at least two seconds, before the
  // process is aborted rather than left to run on with the wrong screen.
  for (int i = 0; i < 2000; i++)
    {
      if (desk::pixel_at (x, y) == colour)
        return;
      g_usleep (1000);
    }
  std::fprintf (stderr, "screen_colours: (%d,%d) never showed its colour\n", x, y);
  std::abort ();
}

} // namespace

void
paint_root (Rgb colour)
{
  // Two hex digits a channel, so 18,52,86 gives #123456.
  gchar *solid = g_strdup_printf ("#%02x%02x%02x", colour.r, colour.g, colour.b);
  gchar *argv[]
      = { const_cast<gchar *> ("xsetroot"), const_cast<gchar *> ("-solid"), solid, nullptr };
  gint status = 0;
  gboolean ran = g_spawn_sync (nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                               nullptr, nullptr, &status, nullptr);
  g_free (solid);
  if (!ran || !g_spawn_check_wait_status (status, nullptr))
    {
      std::fprintf (stderr, "screen_colours: xsetroot failed\n");
      std::abort ();
    }
  // A corner of the screen that no window covers.
  Display *dpy = desk::display ();
  wait_for_pixel (DisplayWidth (dpy, DefaultScreen (dpy)) - 1,
                  DisplayHeight (dpy, DefaultScreen (dpy)) - 1, colour);
}

// The colour function is asked with coordinates relative to the window. The caller owns the window
// returned and ends it with hide.
unsigned long
show_pattern (int x, int y, int width, int height, const std::function<Rgb (int, int)> &colour)
{
  Display *dpy = desk::display ();
  int screen = DefaultScreen (dpy);
  Window root = RootWindow (dpy, screen);
  int depth = DefaultDepth (dpy, screen);

  // The pattern is the window's background, which the server paints by itself: no drawing
  // on exposure is needed however the window is covered and uncovered.
  Pixmap pixmap = XCreatePixmap (dpy, root, width, height, depth);
  GC gc = XCreateGC (dpy, pixmap, 0, nullptr);
  for (int j = 0; j < height; j++)
    for (int i = 0; i < width; i++)
      {
        XSetForeground (dpy, gc, pixel_value (colour (i, j)));
        XDrawPoint (dpy, pixmap, gc, i, j);
      }
  XFreeGC (dpy, gc);

  XSetWindowAttributes attrs = {};
  // Keeps a window manager from moving or framing the window, so pattern pixel i,j stays at x+i,
  // y+j on the screen.
  attrs.override_redirect = True;
  attrs.background_pixmap = pixmap;
  Window w = XCreateWindow (dpy, root, x, y, width, height, 0, depth, InputOutput, CopyFromParent,
                            CWOverrideRedirect | CWBackPixmap, &attrs);
  // The server keeps the contents for as long as the window's background needs them, so the id can
  // be freed now.
  XFreePixmap (dpy, pixmap);
  XMapRaised (dpy, w);
  desk::sync ();
  // Checks the corners only: a height of 120 steps by 119, to rows 0 and 119. The max keeps the
  // step at 1 for a height of 1, where a step of 0 would loop for ever.
  for (int j = 0; j < height; j += std::max (1, height - 1))
    for (int i = 0; i < width; i += std::max (1, width - 1))
      wait_for_pixel (x + i, y + j, colour (i, j));
  return w;
}

void
hide (unsigned long window)
{
  XDestroyWindow (desk::display (), window);
  desk::sync ();
}

std::vector<Rgb>
pixels_in (int x, int y, int width, int height)
{
  Display *dpy = desk::display ();
  XImage *image = XGetImage (dpy, DefaultRootWindow (dpy), x, y, width, height, AllPlanes, ZPixmap);
  std::vector<Rgb> out;
  if (!image)
    return out;
  for (int j = 0; j < height; j++)
    for (int i = 0; i < width; i++)
      {
        unsigned long p = XGetPixel (image, i, j);
        // Undoes pixel_value; pixel i,j of the area lands at index j * width + i.
        out.push_back ({ static_cast<int> ((p >> 16) & 0xff), static_cast<int> ((p >> 8) & 0xff),
                         static_cast<int> (p & 0xff) });
      }
  XDestroyImage (image);
  return out;
}

void
device_origin (unsigned long window, int &x, int &y)
{
  Display *dpy = desk::display ();
  Window child;
  XTranslateCoordinates (dpy, window, DefaultRootWindow (dpy), 0, 0, &x, &y, &child);
}

} // namespace screen_colours

namespace bands
{

unsigned long
show ()
{
  return screen_colours::show_pattern (x, y, 3 * width, height, [] (int i, int) {
    const Rgb all[] = { a, b, c };
    // Integer division picks the band: with a width of 100, columns 0 to 99 give a, 100 to 199 b
    // and 200 to 299 c.
    return all[i / width];
  });
}

void
point_at (int band)
{
  desk::move_pointer (x + band * width + width / 2, y + height / 2);
}

} // namespace bands
