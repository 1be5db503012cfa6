// Keeping a copied readout on the clipboard after the window has closed.
//
// On KDE Plasma's Wayland session, once an X11 owner of the clipboard has gone, KWin leaves the
// Wayland clients its stand-in for that owner: they are still offered its targets, but no text
// comes, and X11 clients find no owner at all. The clipboard never reads as empty, so Klipper,
// a Wayland client there, does not put back the text its history holds. Nobody owns
// CLIPBOARD_MANAGER on that X server, so gtk_clipboard_store reaches nobody. There the program
// goes on serving its clipboard after the window has closed, as X11 clipboard tools do;
// everywhere else it ends with its window as before.
#include "editor/clipboard_linger.h"

#include <gdk/gdkx.h>

#include <string_view>

namespace
{

struct Linger
{
  GtkApplication *app = nullptr;
  bool manager_on_bus = false; // the session's clipboard manager, as the bus last told
  bool holding = false;        // the application held for the clipboard alone
};

Linger linger;

// The session's clipboard manager on KDE Plasma, by its name on the session bus.
const char *const klipper_bus_name = "org.kde.klipper";

GdkAtom
manager_selection ()
{
  return gdk_atom_intern_static_string ("CLIPBOARD_MANAGER");
}

// Xwayland from 23.1 on has an extension of that name. Before it (Debian 12 has 22.1) only its
// outputs' names tell, "XWAYLAND0" and on, which the toolkit reports as the monitor's model; an
// X server of its own has neither.
bool
on_xwayland (GdkDisplay *display)
{
  if (!GDK_IS_X11_DISPLAY (display))
    return false;
  int opcode, first_event, first_error;
  if (XQueryExtension (gdk_x11_display_get_xdisplay (display), "XWAYLAND", &opcode, &first_event,
                       &first_error))
    return true;
  if (gdk_display_get_n_monitors (display) < 1)
    return false;
  const char *model = gdk_monitor_get_model (gdk_display_get_monitor (display, 0));
  return model && std::string_view (model).starts_with ("XWAYLAND");
}

// Asks the X server (no bus): a window of this program owns the clipboard. The toolkit knows
// other clients' windows too, those that asked it for the text; an id the X server gave
// again after one of them closed comes back as such a foreign window.
bool
owns_clipboard (GdkDisplay *display)
{
  GdkWindow *owner = gdk_selection_owner_get_for_display (display, GDK_SELECTION_CLIPBOARD);
  return owner && gdk_window_get_window_type (owner) != GDK_WINDOW_FOREIGN;
}

bool
text_would_be_lost (GdkDisplay *display)
{
  return linger.manager_on_bus && on_xwayland (display)
         && !gdk_display_supports_clipboard_persistence (display) && owns_clipboard (display);
}

void
stop_lingering ()
{
  if (!linger.holding)
    return;
  linger.holding = false;
  g_application_release (G_APPLICATION (linger.app));
}

void
on_window_closed (GtkWidget *, gpointer)
{
  if (linger.holding || !text_would_be_lost (gdk_display_get_default ()))
    return;
  linger.holding = true;
  g_application_hold (G_APPLICATION (linger.app));
}

void
on_clipboard_owner_change (GtkClipboard *, GdkEvent *, gpointer)
{
  if (linger.holding && !owns_clipboard (gdk_display_get_default ()))
    stop_lingering ();
}

// A clipboard manager that comes on the X server now is handed the text as it would have been
// at the copy. The toolkit tells nothing of how the store went: a manager that answers
// SAVE_TARGETS holds the text from then on, and the program need not stay for it.
void
on_manager_owner_change (GtkClipboard *, GdkEvent *, gpointer)
{
  if (!linger.holding || !gdk_display_supports_clipboard_persistence (gdk_display_get_default ()))
    return;
  gtk_clipboard_store (gtk_clipboard_get (GDK_SELECTION_CLIPBOARD));
  stop_lingering ();
}

void
on_manager_appeared (GDBusConnection *, const gchar *, const gchar *, gpointer)
{
  linger.manager_on_bus = true;
}

// A program already serving its clipboard stays: without the manager, it is what keeps the
// text pasteable, until another client copies. Only a later close is judged anew.
void
on_manager_vanished (GDBusConnection *, const gchar *, gpointer)
{
  linger.manager_on_bus = false;
}

void
start_watching (GtkApplication *app)
{
  linger.app = app;
  g_signal_connect (gtk_clipboard_get (GDK_SELECTION_CLIPBOARD), "owner-change",
                    G_CALLBACK (on_clipboard_owner_change), nullptr);
  g_signal_connect (gtk_clipboard_get (manager_selection ()), "owner-change",
                    G_CALLBACK (on_manager_owner_change), nullptr);
  // Asynchronous: the bus's answers come as events of the main loop.
  if (GDBusConnection *bus = g_application_get_dbus_connection (G_APPLICATION (app)))
    g_bus_watch_name_on_connection (bus, klipper_bus_name, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                    on_manager_appeared, on_manager_vanished, nullptr, nullptr);
}

} // namespace

void
keep_clipboard_after_close (GtkApplication *app, GtkWidget *window)
{
  if (!on_xwayland (gdk_display_get_default ()))
    return;
  if (!linger.app)
    start_watching (app);
  g_signal_connect (window, "destroy", G_CALLBACK (on_window_closed), nullptr);
}
