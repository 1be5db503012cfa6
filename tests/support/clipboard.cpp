// The X selections as other clients see them.
#include "clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>

#include "display.h"
#include "processes.h"
#include "waiting.h"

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

namespace
{

Bool
is_selection_notify (Display *, XEvent *event, XPointer)
{
  return event->type == SelectionNotify;
}

// The text the clipboard's owner gives for UTF8_STRING, fetched into a property of `window`;
// none if it gave none.
std::optional<std::string>
fetch_clipboard (Display *dpy, Window window)
{
  Atom clipboard = XInternAtom (dpy, "CLIPBOARD", False);
  Atom utf8 = XInternAtom (dpy, "UTF8_STRING", False);
  Atom property = XInternAtom (dpy, "HUEVANE_TEST_MANAGER", False);
  XConvertSelection (dpy, clipboard, utf8, property, window, CurrentTime);
  XEvent notify;
  XIfEvent (dpy, &notify, is_selection_notify, nullptr);
  if (notify.xselection.property == None)
    return std::nullopt;
  Atom type = None;
  int format = 0;
  unsigned long items = 0, left = 0;
  unsigned char *data = nullptr;
  std::optional<std::string> text;
  if (XGetWindowProperty (dpy, window, property, 0, 65536, True, AnyPropertyType, &type, &format,
                          &items, &left, &data)
          == Success
      && data && format == 8)
    text = std::string (reinterpret_cast<char *> (data), items);
  if (data)
    XFree (data);
  return text;
}

int
run_clipboard_manager ()
{
  Display *dpy = XOpenDisplay (nullptr);
  if (!dpy)
    return 1;
  Window window = XCreateSimpleWindow (dpy, DefaultRootWindow (dpy), 0, 0, 1, 1, 0, 0, 0);
  Atom manager = XInternAtom (dpy, "CLIPBOARD_MANAGER", False);
  Atom save_targets = XInternAtom (dpy, "SAVE_TARGETS", False);
  Atom clipboard = XInternAtom (dpy, "CLIPBOARD", False);
  Atom targets = XInternAtom (dpy, "TARGETS", False);
  Atom utf8 = XInternAtom (dpy, "UTF8_STRING", False);
  XSetSelectionOwner (dpy, manager, window, CurrentTime);
  XFlush (dpy);
  std::optional<std::string> kept;
  for (;;)
    {
      XEvent event;
      XNextEvent (dpy, &event);
      if (event.type != SelectionRequest)
        continue;
      const XSelectionRequestEvent &r = event.xselectionrequest;
      XSelectionEvent answer = {};
      answer.type = SelectionNotify;
      answer.display = dpy;
      answer.requestor = r.requestor;
      answer.selection = r.selection;
      answer.target = r.target;
      answer.property = None;
      answer.time = r.time;
      if (r.selection == manager && r.target == save_targets)
        {
          if (std::optional<std::string> text = fetch_clipboard (dpy, window))
            {
              kept = text;
              answer.property = r.property;
              XSetSelectionOwner (dpy, clipboard, window, CurrentTime);
              std::printf ("took %s\n", text->c_str ());
              std::fflush (stdout);
            }
        }
      else if (r.selection == clipboard && kept && r.target == targets)
        {
          Atom offered[] = { targets, utf8 };
          XChangeProperty (dpy, r.requestor, r.property, XA_ATOM, 32, PropModeReplace,
                           reinterpret_cast<unsigned char *> (offered), 2);
          answer.property = r.property;
        }
      else if (r.selection == clipboard && kept && r.target == utf8)
        {
          XChangeProperty (dpy, r.requestor, r.property, utf8, 8, PropModeReplace,
                           reinterpret_cast<const unsigned char *> (kept->data ()),
                           int (kept->size ()));
          answer.property = r.property;
        }
      XSendEvent (dpy, r.requestor, False, NoEventMask, reinterpret_cast<XEvent *> (&answer));
      XFlush (dpy);
    }
}

} // namespace

bool
start_clipboard_manager (Process &p)
{
  start_in_child (p, run_clipboard_manager);
  return wait_until ([] { return selection_owner ("CLIPBOARD_MANAGER") != 0; }, 10000,
                     "the test's clipboard manager");
}

} // namespace desk
