// The benchmarks' own X connection: XTest input, screen pixels, patches, window lookup.
#include "xdesk.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace xdesk
{

namespace
{

Display *
dpy ()
{
  static Display *d = [] {
    Display *opened = XOpenDisplay (nullptr);
    if (!opened)
      {
        std::fprintf (stderr, "bench: cannot open display\n");
        std::exit (1);
      }
    return opened;
  }();
  return d;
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
move_pointer (int x, int y, bool wait)
{
  XTestFakeMotionEvent (dpy (), -1, x, y, CurrentTime);
  if (wait)
    XSync (dpy (), False);
}

void
button (int number, bool down)
{
  XTestFakeButtonEvent (dpy (), number, down, CurrentTime);
  XSync (dpy (), False);
}

void
key (const std::string &keysym, std::initializer_list<const char *> modifiers)
{
  for (const char *m : modifiers)
    XTestFakeKeyEvent (dpy (), XKeysymToKeycode (dpy (), XStringToKeysym (m)), True, CurrentTime);
  KeyCode code = XKeysymToKeycode (dpy (), XStringToKeysym (keysym.c_str ()));
  XTestFakeKeyEvent (dpy (), code, True, CurrentTime);
  XTestFakeKeyEvent (dpy (), code, False, CurrentTime);
  for (const char *m : modifiers)
    XTestFakeKeyEvent (dpy (), XKeysymToKeycode (dpy (), XStringToKeysym (m)), False, CurrentTime);
  XSync (dpy (), False);
}

void
sync ()
{
  XSync (dpy (), False);
}

void
flush ()
{
  XFlush (dpy ());
}

Rgb
pixel_at (int x, int y)
{
  XImage *image = XGetImage (dpy (), DefaultRootWindow (dpy ()), x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image)
    return { -1, -1, -1 };
  unsigned long p = XGetPixel (image, 0, 0);
  XDestroyImage (image);
  return { static_cast<int> ((p >> 16) & 0xff), static_cast<int> ((p >> 8) & 0xff),
           static_cast<int> (p & 0xff) };
}

Point
add_patch (int x, int y, int size, Rgb colour)
{
  XSetWindowAttributes a{};
  a.override_redirect = True;
  a.background_pixel = (static_cast<unsigned long> (colour.r) << 16)
                       | (static_cast<unsigned long> (colour.g) << 8)
                       | static_cast<unsigned long> (colour.b);
  Window w = XCreateWindow (dpy (), DefaultRootWindow (dpy ()), x, y, size, size, 0, CopyFromParent,
                            InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
  XMapRaised (dpy (), w);
  XSync (dpy (), False);
  return { x + size / 2, y + size / 2 };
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
