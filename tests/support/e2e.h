// Helpers for end-to-end tests: the real huevane binary started as a separate process with its
// own HOME and captured output, and its windows read from outside through the window manager's
// view of the X display (desk::display ()).
#pragma once

#include <functional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

#include "colour.h"

namespace e2e
{

// An X window id (Xlib's Window), kept out of Xlib's headers.
using Xid = unsigned long;

// Polls the condition every millisecond until it holds or the time runs out; true if it held.
bool wait_until (const std::function<bool ()> &condition, int timeout_ms = 10000);

// A fresh directory under the system's temporary directory, removed with all its contents.
struct TempDir
{
  std::string path;
  TempDir ();
  ~TempDir ();
  TempDir (const TempDir &) = delete;
  TempDir &operator= (const TempDir &) = delete;
  std::string
  operator/ (const std::string &name) const
  {
    return path + "/" + name;
  }
};

std::string read_file (const std::string &path);
void write_file (const std::string &path, const std::string &bytes);
bool is_directory (const std::string &path);
// The names in a directory, sorted; empty if it cannot be read.
std::vector<std::string> list_directory (const std::string &path);

// A child process with its stdout and stderr written to files of its own. The destructor kills
// and reaps it if it still runs, so no test leaves a process behind.
struct Process
{
  pid_t pid = -1;
  int status = 0; // the wait status, once reaped
  bool reaped = false;
  TempDir output;

  Process () = default;
  ~Process ();
  Process (const Process &) = delete;
  Process &operator= (const Process &) = delete;

  // True once the process has ended (it is then reaped).
  bool exited ();
  // Waits for the end; true if it came within the time.
  bool wait_exit (int timeout_ms = 10000);
  // True if it ended normally with this exit status.
  bool exited_with (int code) const;
  void kill_now ();

  std::string stdout_text () const;
  std::string stderr_text () const;
};

// One change to a child's environment: sets name to value, or removes name when unset.
struct EnvChange
{
  std::string name;
  std::string value;
  bool unset = false;
};

// Starts argv[0] with the test's environment plus the changes. Aborts the test program if the
// program cannot be started at all.
void spawn (Process &p, const std::vector<std::string> &argv,
            const std::vector<EnvChange> &env = {});

// Starts $HUEVANE_BINARY with HOME set to home.
void spawn_huevane (Process &p, const std::string &home, const std::vector<std::string> &args = {},
                    const std::vector<EnvChange> &env = {});

// The window manager's view.
std::vector<Xid> managed_windows ();           // _NET_CLIENT_LIST
std::vector<Xid> stacking_order ();            // _NET_CLIENT_LIST_STACKING, bottom first
Xid active_window ();                          // _NET_ACTIVE_WINDOW, 0 for none
long window_pid (Xid w);                       // _NET_WM_PID, -1 if unset
std::string net_wm_name (Xid w);               // _NET_WM_NAME (UTF-8), "" if unset
std::string wm_name (Xid w);                   // WM_NAME, "" if unset
std::vector<std::string> net_wm_state (Xid w); // atom names in _NET_WM_STATE
long wm_state (Xid w);    // WM_STATE: 0 withdrawn, 1 normal, 3 iconic; -1 unset
bool is_viewable (Xid w); // mapped, and all its ancestors too

// Every window in the whole tree under the root (frames and their clients included) with
// this _NET_WM_PID and this WM_NAME, mapped or not.
std::vector<Xid> windows_of (pid_t pid, const std::string &title);

// Waits for a window of the process with this title that the window manager manages and
// shows; 0 if none came.
Xid wait_for_managed_window (pid_t pid, const std::string &title, int timeout_ms = 10000);

// A window's contents (without decorations) in root coordinates.
struct Rect
{
  int x = 0, y = 0, width = 0, height = 0;
};
Rect client_rect (Xid w);
// The window with its decorations: the window manager's frame around it.
Rect frame_rect (Xid w);

// Requests to the window manager, as a pager or the title bar's buttons send them.
void iconify (Xid w);
void request_close (Xid w); // a WM_DELETE_WINDOW message, as the close button sends it

// A window of our own, filled with one colour, that the window manager manages; keep_above
// asks for _NET_WM_STATE_ABOVE before it is mapped. Destroyed by the destructor.
struct ColourWindow
{
  Xid id = 0;
  ColourWindow (Rect where, Rgb colour, bool keep_above, bool managed = true);
  ~ColourWindow ();
  ColourWindow (const ColourWindow &) = delete;
  ColourWindow &operator= (const ColourWindow &) = delete;
};

// Screen pixels of a rectangle, read back from the root window in one request; the part off
// the screen is cut away (area tells what was read).
struct Image
{
  Rect area;
  std::vector<Rgb> pixels; // row by row
  Rgb
  at (int x, int y) const
  {
    return pixels[size_t (y) * area.width + x];
  }
};
Image capture (Rect area);

// Areas of the image filled solidly with one colour: connected pixels of that colour that lie
// on horizontal and vertical runs of at least min_run pixels (text and edges do not count).
// In root coordinates, in the order of their first pixel row by row (top-left first).
std::vector<Rect> solid_areas (const Image &image, Rgb colour, int min_run = 8);

} // namespace e2e
