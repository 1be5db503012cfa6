// The window manager's view of the X display, as pagers and task bars read it from the windows'
// properties: what the X server's desktop (xserver.cpp) and the X11 windows of the others are
// read with, and what a test of the program's own X properties checks.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

#include "screen.h"

namespace desk
{

std::vector<Xid> managed_windows ();           // _NET_CLIENT_LIST
std::vector<Xid> stacking_order ();            // _NET_CLIENT_LIST_STACKING, bottom first
Xid active_window ();                          // _NET_ACTIVE_WINDOW, 0 for none
long window_pid (Xid w);                       // _NET_WM_PID, -1 if unset
std::string net_wm_name (Xid w);               // _NET_WM_NAME (UTF-8), "" if unset
std::string wm_name (Xid w);                   // WM_NAME, "" if unset
std::vector<std::string> net_wm_state (Xid w); // atom names in _NET_WM_STATE
// The names of the atoms in any atom-list property (_NET_WM_WINDOW_TYPE); none if unset.
std::vector<std::string> atom_names (Xid w, const char *name);
long wm_state (Xid w);    // WM_STATE: 0 withdrawn, 1 normal, 3 iconic; -1 unset
bool is_viewable (Xid w); // mapped, and all its ancestors too

// Any 8-bit property as its bytes ("" if unset), and any 32-bit one as its items (none if
// unset), for the properties above and the toolkit's own (_GTK_APPLICATION_ID, _NET_WM_ICON).
std::string text_property (Xid w, const char *name);
std::vector<long> long_property (Xid w, const char *name);

// The root window's children, bottom first: frames of managed windows, and the windows no
// window manager manages (menus, tooltips).
std::vector<Xid> top_level_windows ();

// Every window in the whole tree under the root (frames and their clients included) with
// this _NET_WM_PID and this WM_NAME, mapped or not.
std::vector<Xid> windows_of (pid_t pid, const std::string &title);

// The first viewable window titled `title` in the top three levels of the window tree (where
// window managers put frames and their clients), 0 for none. It asks nothing of the window manager,
// so that it sees a new window as soon as the server maps it: for timing start-ups.
Xid viewable_window_named (const std::string &title);

// A window's contents (without decorations) in root coordinates.
Rect client_rect (Xid w);
// The window with its decorations: the window manager's frame around it.
Rect frame_rect (Xid w);

// A request to the window manager, as a pager sends it (the desktop's own requests, moving,
// activating, closing, are desktop.h's).
void iconify (Xid w);

} // namespace desk
