// The X selections as other clients see them.
#include "clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "display.h"
#include "processes.h"

namespace desk
{

// Claims and queries X selections on the helpers' own connection, but pastes through a separate
// xclip process.
Xid
own_primary ()
{
  Display *dpy = display ();
  // Created once and kept, so repeated calls return the same window; it is not mapped here.
  static Window owner = XCreateSimpleWindow (dpy, DefaultRootWindow (dpy), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner (dpy, XA_PRIMARY, owner, CurrentTime);
  sync ();
  return owner;
}

Xid
selection_owner (const char *selection)
{
  Display *dpy = display ();
  return XGetSelectionOwner (dpy, XInternAtom (dpy, selection, False));
}

std::optional<std::string>
paste (const char *selection)
{
  return run ({ "xclip", "-o", "-selection", selection }, 10000);
}

} // namespace desk
