// Pointer motion sent as fast as the X server takes it.
#include "motion_flood.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "desktop.h"

namespace motion_flood
{

void
send (const std::vector<std::pair<int, int>> &points)
{
  Display *dpy = desk::display ();
  for (auto [x, y] : points)
    XTestFakeMotionEvent (dpy, -1, x, y, CurrentTime);
  XSync (dpy, False);
}

} // namespace motion_flood
