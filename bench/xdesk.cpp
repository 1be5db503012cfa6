// The benchmarks' X helpers beside the tests' own: unwaited motion, patches, window lookup.
#include "xdesk.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <ctime>

namespace xdesk
{

namespace
{

Display *
dpy ()
{
  return desk::display ();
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
