// The desktop driver on the plain X server (scripts/with-desktop.sh): the windows openbox
// manages as its properties tell (window_manager.h), XTest input, the root window read back.
#include "xserver.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <algorithm>

#include "display.h"
#include "waiting.h"
#include "window_manager.h"

namespace xserver
{

desk::Xid
xid (const desktop::Window &w)
{
  return desk::Xid (std::stoul (w.id));
}

namespace
{

Atom
atom (const char *name)
{
  return XInternAtom (desk::display (), name, False);
}

// A message to the window manager about a window, as pagers send them (EWMH).
void
send_to_window_manager (desk::Xid w, const char *type, std::initializer_list<long> data)
{
  Display *d = desk::display ();
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = w;
  ev.xclient.message_type = atom (type);
  ev.xclient.format = 32;
  int i = 0;
  for (long l : data)
    ev.xclient.data.l[i++] = l;
  XSendEvent (d, DefaultRootWindow (d), False, SubstructureRedirectMask | SubstructureNotifyMask,
              &ev);
  desk::sync ();
}

KeyCode
keycode_of (const std::string &name)
{
  KeySym sym = XStringToKeysym (name.c_str ());
  KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode (desk::display (), sym);
  if (code == 0)
    desk::give_up ("no key for '" + name + "'");
  return code;
}

void
send_key (KeyCode code, bool down)
{
  XTestFakeKeyEvent (desk::display (), code, down, CurrentTime);
}

Rgb
colour_of (unsigned long pixel)
{
  return { int ((pixel >> 16) & 0xff), int ((pixel >> 8) & 0xff), int (pixel & 0xff) };
}

} // namespace

} // namespace xserver

namespace desktop
{

using namespace xserver;

const char *
name ()
{
  return "openbox";
}

std::string
unavailable ()
{
  return unavailable_from_script ();
}

// Only the windows the server shows: mapped, their ancestors too.
std::vector<Window>
windows ()
{
  std::vector<Window> found;
  const std::vector<desk::Xid> stacking = desk::stacking_order ();
  const desk::Xid active = desk::active_window ();
  for (desk::Xid id : desk::managed_windows ())
    {
      if (!desk::is_viewable (id))
        continue;
      Window w;
      w.id = std::to_string (id);
      w.pid = pid_t (desk::window_pid (id));
      w.title = desk::net_wm_name (id);
      if (w.title.empty ())
        w.title = desk::wm_name (id);
      w.app_id = desk::text_property (id, "_GTK_APPLICATION_ID");
      w.x11 = true;
      const std::vector<std::string> state = desk::net_wm_state (id);
      w.keep_above
          = std::find (state.begin (), state.end (), "_NET_WM_STATE_ABOVE") != state.end ();
      w.active = id == active;
      auto place = std::find (stacking.begin (), stacking.end (), id);
      w.stacking = place == stacking.end () ? -1 : int (place - stacking.begin ());
      w.frame = desk::frame_rect (id);
      w.client = desk::client_rect (id);
      found.push_back (w);
    }
  return found;
}

void
move_window (const Window &w, int x, int y)
{
  // North-west gravity, x and y given, from a pager: the frame's top left goes to (x, y).
  send_to_window_manager (xid (w), "_NET_MOVERESIZE_WINDOW",
                          { 1 | (1 << 8) | (1 << 9) | (2 << 12), x, y, 0, 0 });
}

void
activate (const Window &w)
{
  send_to_window_manager (xid (w), "_NET_ACTIVE_WINDOW", { 2, CurrentTime, 0 });
}

// A WM_DELETE_WINDOW message, as the title bar's close button sends it.
void
close_window (const Window &w)
{
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = xid (w);
  ev.xclient.message_type = atom ("WM_PROTOCOLS");
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = long (atom ("WM_DELETE_WINDOW"));
  ev.xclient.data.l[1] = CurrentTime;
  XSendEvent (desk::display (), xid (w), False, NoEventMask, &ev);
  XFlush (desk::display ());
}

void
move_pointer (int x, int y)
{
  XTestFakeMotionEvent (desk::display (), -1, x, y, CurrentTime);
  desk::sync ();
}

void
press_button (int button)
{
  XTestFakeButtonEvent (desk::display (), unsigned (button), True, CurrentTime);
  desk::sync ();
}

void
release_button (int button)
{
  XTestFakeButtonEvent (desk::display (), unsigned (button), False, CurrentTime);
  desk::sync ();
}

int
key (const std::string &name, std::initializer_list<const char *> held)
{
  std::vector<KeyCode> down;
  for (const char *m : held)
    {
      down.push_back (keycode_of (m));
      send_key (down.back (), true);
    }
  KeyCode code = keycode_of (name);
  send_key (code, true);
  send_key (code, false);
  for (auto it = down.rbegin (); it != down.rend (); ++it)
    send_key (*it, false);
  desk::sync ();
  return 2 * int (down.size () + 1);
}

// The root window read back; the pointer is never in it.
desk::Image
capture (desk::Rect area)
{
  Display *d = desk::display ();
  // Only what is on the screen can be read.
  int screen_w = DisplayWidth (d, DefaultScreen (d)),
      screen_h = DisplayHeight (d, DefaultScreen (d));
  int x0 = std::max (area.x, 0), y0 = std::max (area.y, 0);
  int x1 = std::min (area.x + area.width, screen_w), y1 = std::min (area.y + area.height, screen_h);
  area = { x0, y0, std::max (x1 - x0, 0), std::max (y1 - y0, 0) };
  desk::Image image;
  image.area = area;
  if (area.width == 0 || area.height == 0)
    return image;
  XImage *x = XGetImage (d, DefaultRootWindow (d), area.x, area.y, unsigned (area.width),
                         unsigned (area.height), AllPlanes, ZPixmap);
  if (!x)
    desk::give_up ("cannot read the screen");
  image.pixels.reserve (size_t (area.width) * size_t (area.height));
  for (int y = 0; y < area.height; y++)
    for (int px = 0; px < area.width; px++)
      image.pixels.push_back (colour_of (XGetPixel (x, px, y)));
  XDestroyImage (x);
  return image;
}

// The program reads the X server's screen itself: no picker of the desktop's is ever up.
bool
picker_up ()
{
  return false;
}

} // namespace desktop
