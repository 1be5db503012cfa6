// The X display itself: the driver's connection, its server, XTest's motion streams.
#include "display.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace desk
{

// Sends pointer and key input to the X server through XTest, on one connection that is opened at
// first use and shared by all the helpers. Most helpers end with sync, so the server has handled
// their input when they return; queue_motion leaves that to a later flush or sync. Failing to open
// the display or to find a key aborts the program through give_up.
void
give_up (const std::string &what)
{
  std::fprintf (stderr, "desk: %s\n", what.c_str ());
  std::abort ();
}

Display *
display ()
{
  static Display *dpy = [] {
    Display *d = XOpenDisplay (nullptr);
    if (!d)
      give_up ("cannot open display");
    return d;
  }();
  return dpy;
}

void
sync ()
{
  XSync (display (), False);
}

int
x_server_pid ()
{
  // A local server of display :N holds /tmp/.XN-lock with its process id.
  const char *name = std::getenv ("DISPLAY");
  int number = -1;
  // The name must begin with the colon: ":1.0" gives 1, while "host:1" does not match and gives
  // -1.
  if (!name || std::sscanf (name, ":%d", &number) != 1)
    return -1;
  std::string lock = "/tmp/.X" + std::to_string (number) + "-lock";
  FILE *f = std::fopen (lock.c_str (), "r");
  int pid = -1;
  if (f)
    {
      if (std::fscanf (f, "%d", &pid) != 1)
        pid = -1;
      std::fclose (f);
    }
  return pid;
}

void
queue_motion (int x, int y)
{
  XTestFakeMotionEvent (display (), -1, x, y, CurrentTime);
}

void
flush ()
{
  XFlush (display ());
}

// One sync after the last point, in place of one per move, lets the motions reach the server close
// together.
void
send_motions (const std::vector<std::pair<int, int>> &points)
{
  for (auto [x, y] : points)
    queue_motion (x, y);
  sync ();
}

} // namespace desk
