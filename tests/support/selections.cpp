// The X selections as other clients see them.
#include "selections.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "desktop.h"

namespace selections
{

// Takes and queries selection ownership over the desk helpers' display, so that tests can tell who
// holds PRIMARY or a named selection.
unsigned long
own_primary ()
{
  Display *dpy = desk::display ();
  // Created on the first call and kept, so later calls return the same window.
  static Window owner = XCreateSimpleWindow (dpy, DefaultRootWindow (dpy), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner (dpy, XA_PRIMARY, owner, CurrentTime);
  desk::sync ();
  return owner;
}

unsigned long
primary_owner ()
{
  return XGetSelectionOwner (desk::display (), XA_PRIMARY);
}

unsigned long
owner (const char *selection)
{
  Display *dpy = desk::display ();
  return XGetSelectionOwner (dpy, XInternAtom (dpy, selection, False));
}

} // namespace selections
