// The benchmarks' X helpers beside the tests' own: unwaited motion, patches, window lookup.
#include "xdesk.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace xdesk
{

namespace
{

Display *
dpy ()
{
  return desk::display ();
}

std::vector<Window> patches;

Window
add_unmanaged (int x, int y, int size, unsigned long mask, XSetWindowAttributes &a)
{
  a.override_redirect = True;
  Window w = XCreateWindow (dpy (), DefaultRootWindow (dpy ()), x, y, size, size, 0, CopyFromParent,
                            InputOutput, CopyFromParent, CWOverrideRedirect | mask, &a);
  XMapRaised (dpy (), w);
  XSync (dpy (), False);
  patches.push_back (w);
  return w;
}

Window
find_named (Window parent, const std::string &title, int depth)
{
  Window root_return, parent_return, *children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree (dpy (), parent, &root_return, &parent_return, &children, &n))
    return 0;
  Window found = 0;
  for (unsigned int i = 0; i < n && !found; i++)
    {
      char *name = nullptr;
      if (XFetchName (dpy (), children[i], &name) && name)
        {
          if (title == name)
            found = children[i];
          XFree (name);
        }
      if (!found && depth > 0)
        found = find_named (children[i], title, depth - 1);
    }
  if (children)
    XFree (children);
  return found;
}

} // namespace

void
send_motion (int x, int y)
{
  XTestFakeMotionEvent (dpy (), -1, x, y, CurrentTime);
}

void
flush ()
{
  XFlush (dpy ());
}

Point
add_patch (int x, int y, int size, Rgb colour)
{
  XSetWindowAttributes a{};
  a.background_pixel = (static_cast<unsigned long> (colour.r) << 16)
                       | (static_cast<unsigned long> (colour.g) << 8)
                       | static_cast<unsigned long> (colour.b);
  add_unmanaged (x, y, size, CWBackPixel, a);
  return { x + size / 2, y + size / 2 };
}

Point
add_gradient (int x, int y)
{
  Display *d = dpy ();
  int screen = DefaultScreen (d);
  int depth = DefaultDepth (d, screen);
  const int size = gradient_size;
  char *data = static_cast<char *> (std::malloc (size * size * 4));
  XImage *image
      = XCreateImage (d, DefaultVisual (d, screen), depth, ZPixmap, 0, data, size, size, 32, 0);
  for (int j = 0; j < size; j++)
    for (int i = 0; i < size; i++)
      {
        Rgb c = gradient_colour (i, j);
        XPutPixel (image, i, j,
                   (static_cast<unsigned long> (c.r) << 16)
                       | (static_cast<unsigned long> (c.g) << 8)
                       | static_cast<unsigned long> (c.b));
      }
  Pixmap pixmap = XCreatePixmap (d, DefaultRootWindow (d), size, size, depth);
  GC gc = XCreateGC (d, pixmap, 0, nullptr);
  XPutImage (d, pixmap, gc, image, 0, 0, 0, 0, size, size);
  XFreeGC (d, gc);
  XDestroyImage (image);
  XSetWindowAttributes a{};
  a.background_pixmap = pixmap;
  add_unmanaged (x, y, size, CWBackPixmap, a);
  // The window holds the pixmap now.
  XFreePixmap (d, pixmap);
  XSync (d, False);
  return { x, y };
}

Rgb
gradient_colour (int i, int j)
{
  return { i, j, 255 - (i + j) / 2 };
}

void
raise_patches ()
{
  for (Window w : patches)
    XRaiseWindow (dpy (), w);
  XSync (dpy (), False);
}

unsigned long
find_viewable (const std::string &title, Point &origin)
{
  Window w = find_named (DefaultRootWindow (dpy ()), title, 2);
  if (!w)
    return 0;
  XWindowAttributes a;
  if (!XGetWindowAttributes (dpy (), w, &a) || a.map_state != IsViewable)
    return 0;
  Window child;
  XTranslateCoordinates (dpy (), w, DefaultRootWindow (dpy ()), 0, 0, &origin.x, &origin.y, &child);
  return w;
}

} // namespace xdesk

long long
now_us ()
{
  timespec t;
  clock_gettime (CLOCK_MONOTONIC, &t);
  return static_cast<long long> (t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}
