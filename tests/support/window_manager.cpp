// The window manager's view of the X display.
#include "window_manager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstring>

#include "display.h"
#include "waiting.h"

namespace desk
{

namespace
{

// Reads what the window manager and clients publish as window properties, walks the window tree,
// and sends iconify and close requests. The property readers share get_property and, for 32-bit
// data, long_items; a property that is absent or of the wrong format comes out as an empty or
// default value. Lookups such as window_pid hold a QuietErrors, because the window may vanish
// between two requests. wait_for_managed_window combines these readers by polling the client list.
Display *
dpy ()
{
  return display ();
}

Atom
atom (const char *name)
{
  return XInternAtom (dpy (), name, False);
}

// A window property as raw items of its format (8, 16 or 32 bits; 32-bit items come as longs).
struct Property
{
  Atom type = 0;
  int format = 0;
  std::vector<unsigned char> bytes;
  unsigned long count = 0;
};

bool
get_property (Xid w, const char *name, Atom req_type, Property &out)
{
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char *data = nullptr;
  // The length is in 32-bit units, so at most 4 MiB are read. A missing property still counts as
  // Success, but with type 0.
  if (XGetWindowProperty (dpy (), w, atom (name), 0, 1 << 20, False, req_type, &type, &format,
                          &count, &after, &data)
          != Success
      || type == 0)
    {
      if (data)
        XFree (data);
      return false;
    }
  // Where a long has 8 bytes, three 32-bit items take 24 bytes here, not 12.
  size_t item = format == 32 ? sizeof (long) : size_t (format / 8);
  out.type = type;
  out.format = format;
  out.count = count;
  out.bytes.assign (data, data + item * count);
  XFree (data);
  return true;
}

std::vector<long>
long_items (Xid w, const char *name, Atom req_type)
{
  Property p;
  if (!get_property (w, name, req_type, p) || p.format != 32)
    return {};
  std::vector<long> items (p.count);
  std::memcpy (items.data (), p.bytes.data (), p.count * sizeof (long));
  return items;
}

// Ignores BadWindow and the like: windows of other processes may vanish while we look.
int
ignore_x_errors (Display *, XErrorEvent *)
{
  return 0;
}

// Swaps the process-wide error handler for one scope and puts the former one back. It nests: an
// inner one saves and restores the ignoring handler.
struct QuietErrors
{
  int (*old) (Display *, XErrorEvent *);
  QuietErrors () : old (XSetErrorHandler (ignore_x_errors)) {}
  ~QuietErrors ()
  {
    // Errors come back asynchronously; the sync makes them arrive while they are still ignored,
    // instead of reaching the old handler.
    XSync (dpy (), False);
    XSetErrorHandler (old);
  }
};

void
collect_tree (Xid w, pid_t pid, const std::string &title, std::vector<Xid> &found)
{
  Window root, parent, *children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree (dpy (), w, &root, &parent, &children, &n))
    return;
  // Copied so that Xlib's list is freed before the recursion, instead of one being held at each
  // level.
  std::vector<Xid> kids (children, children + n);
  if (children)
    XFree (children);
  for (Xid c : kids)
    {
      if (window_pid (c) == pid && wm_name (c) == title)
        found.push_back (c);
      collect_tree (c, pid, title, found);
    }
}

// Depth-first search that stops at the first match. depth counts the levels below the children: 2
// covers children, grandchildren and great-grandchildren of parent.
Xid
find_named (Xid parent, const std::string &title, int depth)
{
  Window root_return, parent_return, *children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree (dpy (), parent, &root_return, &parent_return, &children, &n))
    return 0;
  Xid found = 0;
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

std::vector<Xid>
managed_windows ()
{
  std::vector<long> items = long_items (DefaultRootWindow (dpy ()), "_NET_CLIENT_LIST", XA_WINDOW);
  return { items.begin (), items.end () };
}

std::vector<Xid>
stacking_order ()
{
  std::vector<long> items
      = long_items (DefaultRootWindow (dpy ()), "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
  return { items.begin (), items.end () };
}

Xid
active_window ()
{
  std::vector<long> items
      = long_items (DefaultRootWindow (dpy ()), "_NET_ACTIVE_WINDOW", XA_WINDOW);
  return items.empty () ? 0 : Xid (items[0]);
}

long
window_pid (Xid w)
{
  QuietErrors quiet;
  std::vector<long> items = long_items (w, "_NET_WM_PID", XA_CARDINAL);
  return items.empty () ? -1 : items[0];
}

std::string
net_wm_name (Xid w)
{
  QuietErrors quiet;
  Property p;
  if (!get_property (w, "_NET_WM_NAME", atom ("UTF8_STRING"), p) || p.format != 8)
    return {};
  return { p.bytes.begin (), p.bytes.end () };
}

std::string
wm_name (Xid w)
{
  QuietErrors quiet;
  Property p;
  // Any type is accepted, and the bytes are returned as they are, without conversion from the
  // property's encoding.
  if (!get_property (w, "WM_NAME", AnyPropertyType, p) || p.format != 8)
    return {};
  return { p.bytes.begin (), p.bytes.end () };
}

std::vector<std::string>
net_wm_state (Xid w)
{
  return atom_names (w, "_NET_WM_STATE");
}

std::vector<std::string>
atom_names (Xid w, const char *name)
{
  QuietErrors quiet;
  std::vector<std::string> names;
  for (long a : long_items (w, name, XA_ATOM))
    {
      char *name = XGetAtomName (dpy (), Atom (a));
      if (name)
        {
          names.emplace_back (name);
          XFree (name);
        }
    }
  return names;
}

long
wm_state (Xid w)
{
  QuietErrors quiet;
  // The property holds the state first and an icon window second; its type is the WM_STATE atom
  // itself.
  std::vector<long> items = long_items (w, "WM_STATE", atom ("WM_STATE"));
  return items.empty () ? -1 : items[0];
}

bool
is_viewable (Xid w)
{
  QuietErrors quiet;
  XWindowAttributes a;
  return XGetWindowAttributes (dpy (), w, &a) && a.map_state == IsViewable;
}

std::string
text_property (Xid w, const char *name)
{
  QuietErrors quiet;
  Property p;
  if (!get_property (w, name, AnyPropertyType, p) || p.format != 8)
    return {};
  return { p.bytes.begin (), p.bytes.end () };
}

std::vector<long>
long_property (Xid w, const char *name)
{
  QuietErrors quiet;
  return long_items (w, name, AnyPropertyType);
}

std::vector<Xid>
windows_of (pid_t pid, const std::string &title)
{
  QuietErrors quiet;
  // The grab keeps other clients from changing the tree during the walk.
  XGrabServer (dpy ());
  std::vector<Xid> found;
  collect_tree (DefaultRootWindow (dpy ()), pid, title, found);
  // The release may only be queued here; the XSync in quiet's destructor sends it, so that other
  // clients are not held up.
  XUngrabServer (dpy ());
  return found;
}

std::vector<Xid>
top_level_windows ()
{
  QuietErrors quiet;
  Window root, parent, *children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree (dpy (), DefaultRootWindow (dpy ()), &root, &parent, &children, &n))
    return {};
  std::vector<Xid> found (children, children + n);
  if (children)
    XFree (children);
  return found;
}

Xid
viewable_window_named (const std::string &title)
{
  QuietErrors quiet;
  Xid w = find_named (DefaultRootWindow (dpy ()), title, 2);
  return w && is_viewable (w) ? w : 0;
}

Rect
client_rect (Xid w)
{
  QuietErrors quiet;
  XWindowAttributes a;
  if (!XGetWindowAttributes (dpy (), w, &a))
    return {};
  int x = 0, y = 0;
  Window child;
  // The attributes' x and y are relative to the parent, often the frame, so the window's own
  // origin is translated to the root instead.
  XTranslateCoordinates (dpy (), w, DefaultRootWindow (dpy ()), 0, 0, &x, &y, &child);
  return { x, y, a.width, a.height };
}

Rect
frame_rect (Xid w)
{
  Rect r = client_rect (w);
  std::vector<long> e = long_items (w, "_NET_FRAME_EXTENTS", XA_CARDINAL);
  // The extents come as left, right, top, bottom: a client at (100, 130) of 400x300 with extents
  // 5, 5, 30, 5 gives (95, 100) and 410x335. Without them the client's own rectangle is returned.
  if (e.size () == 4)
    r = { r.x - int (e[0]), r.y - int (e[2]), r.width + int (e[0] + e[1]),
          r.height + int (e[2] + e[3]) };
  return r;
}

void
iconify (Xid w)
{
  XIconifyWindow (dpy (), w, DefaultScreen (dpy ()));
  // Requests are buffered; the flush sends this one without waiting for an answer.
  XFlush (dpy ());
}

} // namespace desk
