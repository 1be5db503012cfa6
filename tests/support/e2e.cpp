// End-to-end helpers: child processes with captured output, and the X display seen from outside.
#include "e2e.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "desktop.h"

// Runs programs as child processes and looks at their windows from outside, over the X connection
// that desk::display () hands out. spawn () fills in a Process, whose stdout and stderr go to
// files in its own temporary directory; the Process then has to be polled or waited for before its
// exit status means anything. The window readers go through get_property (), mostly by way of
// long_items (), and turn a missing property into an empty or -1 result. Window managers and
// clients act in their own time, so a request is followed by wait_until () on the state it should
// bring about. capture () and solid_areas () work on the pixels instead: one copies the screen,
// the other finds blocks of one colour in the copy.
extern char **environ;

namespace e2e
{

namespace
{

[[noreturn]] void
fail_hard (const std::string &what)
{
  std::fprintf (stderr, "e2e: %s\n", what.c_str ());
  std::abort ();
}

Display *
dpy ()
{
  return desk::display ();
}

// False makes the server create the atom if no client has used the name yet, so the result can be
// compared and sent without a check for None.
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

// Returns false if the request fails or the window has no such property. A property of another
// type than req_type still returns true, but with count 0, so callers see it as empty.
bool
get_property (Xid w, const char *name, Atom req_type, Property &out)
{
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char *data = nullptr;
  // The length is counted in 32-bit units, so 1 << 20 reads up to 4 MiB in one request, and
  // anything beyond that is left out. A type of 0 is None: the property does not exist.
  if (XGetWindowProperty (dpy (), w, atom (name), 0, 1 << 20, False, req_type, &type, &format,
                          &count, &after, &data)
          != Success
      || type == 0)
    {
      if (data)
        XFree (data);
      return false;
    }
  // Xlib hands 32-bit items over as an array of C longs, 8 bytes each on 64-bit Linux. Three
  // window ids therefore fill 24 bytes there, and counting 4 bytes an item would cut the list in
  // half.
  size_t item = format == 32 ? sizeof (long) : size_t (format / 8);
  out.type = type;
  out.format = format;
  out.count = count;
  out.bytes.assign (data, data + item * count);
  XFree (data);
  return true;
}

// Gives an empty list for a missing property, another type or another format, so callers need only
// test for empty or for the size they expect.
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

// Xlib's default error handler ends the program, so this swaps in one that ignores errors for as
// long as the object lives. Objects may nest, as when windows_of () calls window_pid (): each puts
// back the handler it found, innermost first.
struct QuietErrors
{
  int (*old) (Display *, XErrorEvent *);
  QuietErrors () : old (XSetErrorHandler (ignore_x_errors)) {}
  ~QuietErrors ()
  {
    // Errors arrive later than the requests that cause them. The round trip brings in those still
    // on their way while the quiet handler is in place; without it they would reach the old one.
    XSync (dpy (), False);
    XSetErrorHandler (old);
  }
};

void
remove_tree (const std::string &path)
{
  // lstat () does not follow symbolic links, so a link to a directory is unlinked itself and what
  // it points to stays untouched.
  struct stat st;
  if (lstat (path.c_str (), &st) != 0)
    return;
  if (S_ISDIR (st.st_mode))
    {
      // A test may have taken away the directory's permissions; without read, write and search
      // rights its entries could be neither listed nor removed.
      chmod (path.c_str (), 0700);
      if (GDir *dir = g_dir_open (path.c_str (), 0, nullptr))
        {
          while (const gchar *name = g_dir_read_name (dir))
            remove_tree (path + "/" + name);
          g_dir_close (dir);
        }
      rmdir (path.c_str ());
    }
  else
    unlink (path.c_str ());
}

// Walks the tree depth first and goes below matching windows too, since a client may sit inside a
// window manager's frame. The caller grabs the server so that the tree keeps still between the
// queries.
void
collect_tree (Xid w, pid_t pid, const std::string &title, std::vector<Xid> &found)
{
  Window root, parent, *children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree (dpy (), w, &root, &parent, &children, &n))
    return;
  // The ids are copied so that Xlib's array can be freed before the recursion. With no children
  // the pointer may be null and n is 0, which gives an empty vector.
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

} // namespace

// The condition is tested before the clock, so it runs at least once even with a timeout of 0, and
// once more after the last sleep. It must be cheap and repeatable.
bool
wait_until (const std::function<bool ()> &condition, int timeout_ms)
{
  // Monotonic time is in microseconds and does not jump when the wall clock is set: 10000 ms
  // becomes 10000000. Widening before the multiplication keeps long timeouts from overflowing int.
  gint64 end = g_get_monotonic_time () + gint64 (timeout_ms) * 1000;
  while (true)
    {
      if (condition ())
        return true;
      if (g_get_monotonic_time () > end)
        return false;
      g_usleep (1000);
    }
}

TempDir::TempDir ()
{
  gchar *p = g_dir_make_tmp ("huevane-e2e-XXXXXX", nullptr);
  if (!p)
    fail_hard ("cannot make a temporary directory");
  path = p;
  g_free (p);
}

TempDir::~TempDir () { remove_tree (path); }

std::string
read_file (const std::string &path)
{
  gchar *data = nullptr;
  gsize len = 0;
  if (!g_file_get_contents (path.c_str (), &data, &len, nullptr))
    return {};
  std::string s (data, len);
  g_free (data);
  return s;
}

// The length is passed along, so bytes may hold NULs. GLib writes a temporary file and renames it
// over the target, so a reader sees the old contents or the new, not half of them.
void
write_file (const std::string &path, const std::string &bytes)
{
  if (!g_file_set_contents (path.c_str (), bytes.data (), gssize (bytes.size ()), nullptr))
    fail_hard ("cannot write " + path);
}

bool
is_directory (const std::string &path)
{
  return g_file_test (path.c_str (), G_FILE_TEST_IS_DIR);
}

std::vector<std::string>
list_directory (const std::string &path)
{
  std::vector<std::string> names;
  if (GDir *dir = g_dir_open (path.c_str (), 0, nullptr))
    {
      while (const gchar *name = g_dir_read_name (dir))
        names.emplace_back (name);
      g_dir_close (dir);
    }
  // Directories are read in no particular order; sorting lets tests compare the list directly.
  std::sort (names.begin (), names.end ());
  return names;
}

// This body runs before the output member is destroyed, so the child is gone by the time the
// directory it writes to is removed.
Process::~Process ()
{
  if (pid > 0 && !reaped)
    kill_now ();
}

// Polls without blocking. Once the child is reaped its pid may be given to another process, so the
// stored result is returned and waitpid () is not called again.
bool
Process::exited ()
{
  if (reaped)
    return true;
  // With a pid of -1, waitpid () would take any child's status, including one that belongs to
  // another Process.
  if (pid <= 0)
    return false;
  int st = 0;
  pid_t r = waitpid (pid, &st, WNOHANG);
  if (r == pid)
    {
      status = st;
      reaped = true;
    }
  return reaped;
}

bool
Process::wait_exit (int timeout_ms)
{
  return wait_until ([this] { return exited (); }, timeout_ms);
}

// Looks only at the stored status, so exited (), wait_exit () or kill_now () has to have reaped
// the child first. A child ended by a signal gives false for every code.
bool
Process::exited_with (int code) const
{
  return reaped && WIFEXITED (status) && WEXITSTATUS (status) == code;
}

// Returns only when the child is gone: SIGKILL cannot be caught, and the blocking wait then
// collects the status. The guard matters, as kill () with a pid of -1 would signal every process
// it may.
void
Process::kill_now ()
{
  if (pid <= 0 || reaped)
    return;
  ::kill (pid, SIGKILL);
  int st = 0;
  while (waitpid (pid, &st, 0) < 0 && errno == EINTR)
    ;
  status = st;
  reaped = true;
}

std::string
Process::stdout_text () const
{
  return read_file (output / "stdout");
}

std::string
Process::stderr_text () const
{
  return read_file (output / "stderr");
}

// argv needs at least one entry, and argv[0] must be a path, because posix_spawn () does not
// search PATH. The Process must not hold a running child, whose pid would be overwritten.
void
spawn (Process &p, const std::vector<std::string> &argv, const std::vector<EnvChange> &env)
{
  std::vector<std::string> vars;
  for (char **e = environ; *e; e++)
    vars.emplace_back (*e);
  for (const EnvChange &c : env)
    {
      // The equals sign keeps the match to the whole name: "HOME=" does not remove "HOME_X=1".
      // Changes apply in order, so the last one for a name wins.
      std::string prefix = c.name + "=";
      std::erase_if (vars, [&] (const std::string &v) { return v.rfind (prefix, 0) == 0; });
      if (!c.unset)
        vars.push_back (prefix + c.value);
    }
  // The pointers lead into the strings of vars and argv_copy, so they are gathered only once those
  // vectors have their final size; growing them later could leave the pointers dangling.
  std::vector<char *> envp, args;
  for (std::string &v : vars)
    envp.push_back (v.data ());
  envp.push_back (nullptr);
  std::vector<std::string> argv_copy = argv;
  for (std::string &a : argv_copy)
    args.push_back (a.data ());
  args.push_back (nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init (&actions);
  posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
  std::string out = p.output / "stdout", err = p.output / "stderr";
  posix_spawn_file_actions_addopen (&actions, 1, out.c_str (), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen (&actions, 2, err.c_str (), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // posix_spawn () returns the error number itself rather than setting errno, which is why rc goes
  // to strerror ().
  int rc = posix_spawn (&p.pid, args[0], &actions, nullptr, args.data (), envp.data ());
  posix_spawn_file_actions_destroy (&actions);
  if (rc != 0)
    fail_hard ("cannot start " + argv[0] + ": " + std::strerror (rc));
  p.reaped = false;
}

void
spawn_huevane (Process &p, const std::string &home, const std::vector<std::string> &args,
               const std::vector<EnvChange> &env)
{
  const char *binary = std::getenv ("HUEVANE_BINARY");
  if (!binary)
    fail_hard ("HUEVANE_BINARY is not set");
  std::vector<std::string> argv{ binary };
  argv.insert (argv.end (), args.begin (), args.end ());
  // HOME comes first, so an entry for HOME in env replaces it when spawn () applies the changes in
  // order.
  std::vector<EnvChange> all{ { "HOME", home } };
  all.insert (all.end (), env.begin (), env.end ());
  spawn (p, argv, all);
}

// The list is a property of the root window that the window manager keeps; with none running it is
// empty.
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

// Takes the bytes in whatever encoding the property's type implies and does not convert them, so a
// title outside ASCII may differ here from net_wm_name ().
std::string
wm_name (Xid w)
{
  QuietErrors quiet;
  Property p;
  if (!get_property (w, "WM_NAME", AnyPropertyType, p) || p.format != 8)
    return {};
  return { p.bytes.begin (), p.bytes.end () };
}

std::vector<std::string>
net_wm_state (Xid w)
{
  QuietErrors quiet;
  std::vector<std::string> names;
  for (long a : long_items (w, "_NET_WM_STATE", XA_ATOM))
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
  // WM_STATE is both the property's name and its type. The state is the first item; the icon
  // window may follow it.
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

std::vector<Xid>
windows_of (pid_t pid, const std::string &title)
{
  QuietErrors quiet;
  // The grab holds off other clients' requests, so no window is created, moved in the tree or
  // destroyed during the walk. The ungrab is only queued; the sync in the destructor of quiet
  // sends it.
  XGrabServer (dpy ());
  std::vector<Xid> found;
  collect_tree (DefaultRootWindow (dpy ()), pid, title, found);
  XUngrabServer (dpy ());
  return found;
}

// A window can be listed before it is mapped, so all the checks are repeated on each poll. Titles
// are compared with WM_NAME, and found stays 0 if the time runs out.
Xid
wait_for_managed_window (pid_t pid, const std::string &title, int timeout_ms)
{
  Xid found = 0;
  wait_until (
      [&] {
        for (Xid w : managed_windows ())
          if (window_pid (w) == pid && wm_name (w) == title && is_viewable (w))
            {
              found = w;
              return true;
            }
        return false;
      },
      timeout_ms);
  return found;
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
  // The attributes give x and y relative to the parent, which may be the window manager's frame,
  // so the window's own origin is translated to the root instead.
  XTranslateCoordinates (dpy (), w, DefaultRootWindow (dpy ()), 0, 0, &x, &y, &child);
  return { x, y, a.width, a.height };
}

// The extents come as left, right, top, bottom. A client at 100,100 of 400x300 with extents 2, 2,
// 30, 2 gives a frame at 98,70 of 404x332. Without the property the result is the client
// rectangle.
Rect
frame_rect (Xid w)
{
  Rect r = client_rect (w);
  std::vector<long> e = long_items (w, "_NET_FRAME_EXTENTS", XA_CARDINAL);
  if (e.size () == 4)
    r = { r.x - int (e[0]), r.y - int (e[2]), r.width + int (e[0] + e[1]),
          r.height + int (e[2] + e[3]) };
  return r;
}

// Only sends the request; the window manager acts on it later, so wait for wm_state () to become
// 3.
void
iconify (Xid w)
{
  XIconifyWindow (dpy (), w, DefaultScreen (dpy ()));
  XFlush (dpy ());
}

void
request_close (Xid w)
{
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = w;
  ev.xclient.message_type = atom ("WM_PROTOCOLS");
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = long (atom ("WM_DELETE_WINDOW"));
  ev.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the message to the client that created the
  // window, which decides for itself whether and when to close.
  XSendEvent (dpy (), w, False, NoEventMask, &ev);
  XFlush (dpy ());
}

ColourWindow::ColourWindow (Rect where, Rgb colour, bool keep_above, bool managed)
{
  Display *d = dpy ();
  XSetWindowAttributes attrs{};
  // Packs the colour as 0xRRGGBB, the layout capture () unpacks: 255,128,0 becomes 0xff8000. It
  // fits a TrueColor visual with 8 bits a channel. The server paints the background itself, so no
  // drawing on exposure is needed.
  attrs.background_pixel = (unsigned long)(colour.r << 16 | colour.g << 8 | colour.b);
  // An override-redirect window is mapped without the window manager stepping in, so it gets no
  // frame and keeps its exact place.
  attrs.override_redirect = managed ? False : True;
  id = XCreateWindow (d, DefaultRootWindow (d), where.x, where.y, unsigned (where.width),
                      unsigned (where.height), 0, CopyFromParent, InputOutput, CopyFromParent,
                      CWBackPixel | CWOverrideRedirect, &attrs);
  // Ask to be placed where we say, not where the window manager would choose.
  XSizeHints hints{};
  hints.flags = USPosition | PPosition | USSize;
  hints.x = where.x;
  hints.y = where.y;
  hints.width = where.width;
  hints.height = where.height;
  XSetWMNormalHints (d, id, &hints);
  if (keep_above)
    {
      // A client may set this property itself only before mapping; for a mapped window the change
      // has to be asked of the window manager.
      Atom above = atom ("_NET_WM_STATE_ABOVE");
      XChangeProperty (d, id, atom ("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                       reinterpret_cast<unsigned char *> (&above), 1);
    }
  XMapWindow (d, id);
  // The server has mapped the window or passed the request to the window manager by now, but a
  // managed window may still appear later.
  XSync (d, False);
}

ColourWindow::~ColourWindow ()
{
  XDestroyWindow (dpy (), id);
  XSync (dpy (), False);
}

Image
capture (Rect area)
{
  Display *d = dpy ();
  // Only what is on the screen can be read.
  int screen_w = DisplayWidth (d, DefaultScreen (d)),
      screen_h = DisplayHeight (d, DefaultScreen (d));
  // XGetImage () fails for a rectangle that leaves the screen. An area at -10,20 of 50x40 becomes
  // 0,20 of 40x40; one wholly outside gets a width or height of 0 and gives an image without
  // pixels.
  int x0 = std::max (area.x, 0), y0 = std::max (area.y, 0);
  int x1 = std::min (area.x + area.width, screen_w), y1 = std::min (area.y + area.height, screen_h);
  area = { x0, y0, std::max (x1 - x0, 0), std::max (y1 - y0, 0) };
  Image image;
  image.area = area;
  if (area.width == 0 || area.height == 0)
    return image;
  XImage *x = XGetImage (d, DefaultRootWindow (d), area.x, area.y, unsigned (area.width),
                         unsigned (area.height), AllPlanes, ZPixmap);
  if (!x)
    fail_hard ("cannot read the screen");
  image.pixels.reserve (size_t (area.width) * size_t (area.height));
  for (int y = 0; y < area.height; y++)
    for (int px = 0; px < area.width; px++)
      {
        unsigned long p = XGetPixel (x, px, y);
        image.pixels.push_back ({ int ((p >> 16) & 0xff), int ((p >> 8) & 0xff), int (p & 0xff) });
      }
  XDestroyImage (x);
  return image;
}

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
        // A pixel of another colour gives an empty run, so x has to step on by one or the loop
        // would never end.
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
        // Marks are cleared when a pixel is pushed, not when it is popped, so each pixel enters
        // the stack once and no area is found twice.
        solid[idx (x, y)] = 0;
        stack.push_back ({ x, y });
        while (!stack.empty ())
          {
            auto [cx, cy] = stack.back ();
            stack.pop_back ();
            x0 = std::min (x0, cx), x1 = std::max (x1, cx);
            y0 = std::min (y0, cy), y1 = std::max (y1, cy);
            // Only the four side neighbours count, so blocks that touch just at a corner stay
            // separate areas.
            const std::pair<int, int> next[]
                = { { cx + 1, cy }, { cx - 1, cy }, { cx, cy + 1 }, { cx, cy - 1 } };
            for (auto [nx, ny] : next)
              if (nx >= 0 && ny >= 0 && nx < w && ny < h && solid[idx (nx, ny)])
                {
                  solid[idx (nx, ny)] = 0;
                  stack.push_back ({ nx, ny });
                }
          }
        // The bounds include both ends, hence the + 1: columns 10 to 19 are 10 wide. The result is
        // the bounding box, so an area that is not a rectangle is reported larger than its pixels.
        areas.push_back ({ image.area.x + x0, image.area.y + y0, x1 - x0 + 1, y1 - y0 + 1 });
      }
  return areas;
}

} // namespace e2e
