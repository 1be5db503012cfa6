// Picking through the desktop's own colour picker (the desktop portal's Screenshot.PickColor
// over the session bus), where the screen cannot be read back.
#include "sampler/portal_pick.h"

#include <optional>
#include <string>
#include <utility>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

#include "app/state.h"
#include "editor/channels.h"
#include "sampler/eyedropper.h"
#include "sampler/picked_colour.h"

// One request to the portal. It stays the pending pick until it is answered, closed or the
// portal leaves; its memory lasts until the call's reply has come, whatever came first.
struct PortalPick
{
  GDBusConnection *bus = nullptr;
  std::string path; // the request's object path, where its Response comes
  guint response_subscription = 0;
  bool sent = false;
  bool awaiting_reply = false;
  bool close_on_reply = false; // closed before the portal said where the request is
};

namespace
{

const char *const portal_name = "org.freedesktop.portal.Desktop";
const char *const portal_path = "/org/freedesktop/portal/desktop";
const char *const request_interface = "org.freedesktop.portal.Request";

unsigned tokens_used = 0;
guint portal_owner_subscription = 0;

// The window's handle on Wayland, exported once and valid for as long as the window is shown.
// It is never unexported: the toolkit drops the export with the window's surface, and an
// unexport after that is a critical.
std::string exported_handle;
bool exporting = false;

void
show_idle ()
{
  gtk_button_set_label (GTK_BUTTON (state.eyedropper_button), eyedropper_idle_label);
}

void
send_close (GDBusConnection *bus, const std::string &path)
{
  // No reply is asked for: a request the portal has already ended has nothing to say.
  g_dbus_connection_call (bus, portal_name, path.c_str (), request_interface, "Close", nullptr,
                          nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
}

void
release (PortalPick *p)
{
  if (p->response_subscription)
    g_dbus_connection_signal_unsubscribe (p->bus, std::exchange (p->response_subscription, 0));
  if (p->awaiting_reply)
    return;
  g_object_unref (p->bus);
  delete p;
}

// The pending pick ends for the program; with close, the portal is told to end it too.
void
end_pending (bool close)
{
  PortalPick *p = std::exchange (state.pending_pick, nullptr);
  if (!p)
    return;
  if (close && p->awaiting_reply)
    p->close_on_reply = true;
  else if (close && p->sent)
    send_close (p->bus, p->path);
  release (p);
}

// The colour of a successful answer; none for a cancelled, failed or malformed one.
std::optional<Rgb>
answered_colour (GVariant *parameters)
{
  if (!g_variant_is_of_type (parameters, G_VARIANT_TYPE ("(ua{sv})")))
    return std::nullopt;
  guint32 response;
  GVariant *results;
  g_variant_get (parameters, "(u@a{sv})", &response, &results);
  std::optional<Rgb> colour;
  GVariant *value = g_variant_lookup_value (results, "color", G_VARIANT_TYPE ("(ddd)"));
  if (response == 0 && value)
    {
      double red, green, blue;
      g_variant_get (value, "(ddd)", &red, &green, &blue);
      colour = colour_from_picked (red, green, blue);
    }
  if (value)
    g_variant_unref (value);
  g_variant_unref (results);
  return colour;
}

void
on_response (GDBusConnection *, const char *, const char *path, const char *, const char *,
             GVariant *parameters, gpointer)
{
  PortalPick *p = state.pending_pick;
  if (!p || p->path != path)
    return;
  std::optional<Rgb> colour = answered_colour (parameters);
  end_pending (false);
  show_idle ();
  if (colour)
    {
      set_sliders_from_colour (colour->r, colour->g, colour->b);
      store_in_selected_swatch ();
      announce_colour_taken ();
    }
}

void
subscribe_response (PortalPick *p)
{
  // Only the portal's own connection is heard on this path: the bus tells the owner of the name.
  p->response_subscription = g_dbus_connection_signal_subscribe (
      p->bus, portal_name, request_interface, "Response", p->path.c_str (), nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE, on_response, nullptr, nullptr);
}

// A portal that leaves the bus answers no request of ours again: the pick ends at once, and
// the next one goes to whichever portal owns the name then.
void
on_portal_owner_changed (GDBusConnection *, const char *, const char *, const char *, const char *,
                         GVariant *parameters, gpointer)
{
  if (!g_variant_is_of_type (parameters, G_VARIANT_TYPE ("(sss)")))
    return;
  const char *name, *old_owner, *new_owner;
  g_variant_get (parameters, "(&s&s&s)", &name, &old_owner, &new_owner);
  // A call still awaiting its reply is answered with an error by the bus when the portal goes,
  // and a change queued before this call went out is no news of the portal that will answer it.
  PortalPick *p = state.pending_pick;
  if (!p || !p->sent || p->awaiting_reply || old_owner[0] == '\0')
    return;
  end_pending (false);
  show_idle ();
}

void
on_pick_color_returned (GObject *source, GAsyncResult *result, gpointer user_data)
{
  PortalPick *p = static_cast<PortalPick *> (user_data);
  p->awaiting_reply = false;
  GVariant *reply = g_dbus_connection_call_finish (G_DBUS_CONNECTION (source), result, nullptr);
  const char *handle = nullptr;
  if (reply)
    g_variant_get (reply, "(&o)", &handle);

  if (p != state.pending_pick)
    {
      if (handle && p->close_on_reply)
        send_close (p->bus, handle);
      release (p);
    }
  else if (!handle)
    {
      end_pending (false);
      show_idle ();
    }
  else if (p->path != handle)
    {
      // A portal that does not follow the token answers on the path it chose.
      g_dbus_connection_signal_unsubscribe (p->bus, p->response_subscription);
      p->path = handle;
      subscribe_response (p);
    }
  if (reply)
    g_variant_unref (reply);
}

void
send (PortalPick *p, const std::string &parent_window)
{
  GVariantBuilder options;
  g_variant_builder_init (&options, G_VARIANT_TYPE_VARDICT);
  std::string token = "huevane" + std::to_string (++tokens_used);
  g_variant_builder_add (&options, "{sv}", "handle_token", g_variant_new_string (token.c_str ()));

  // The request's path follows from the token and the program's name on the bus, so the
  // answer is heard however soon it comes.
  std::string sender = g_dbus_connection_get_unique_name (p->bus) + 1;
  for (char &c : sender)
    if (c == '.')
      c = '_';
  p->path = std::string (portal_path) + "/request/" + sender + "/" + token;
  subscribe_response (p);

  p->sent = true;
  p->awaiting_reply = true;
  // The reply only names the request, and comes at once; the person's choice comes with the
  // Response. No time-out: a portal that holds the reply (behind a dialog of its own) must not
  // be given up on while the person may still pick, and the person can always cancel.
  g_dbus_connection_call (p->bus, portal_name, portal_path, "org.freedesktop.portal.Screenshot",
                          "PickColor", g_variant_new ("(sa{sv})", parent_window.c_str (), &options),
                          G_VARIANT_TYPE ("(o)"), G_DBUS_CALL_FLAGS_NONE, G_MAXINT, nullptr,
                          on_pick_color_returned, p);
}

#ifdef GDK_WINDOWING_WAYLAND
void
on_handle_exported (GdkWindow *, const char *handle, gpointer)
{
  exporting = false;
  exported_handle = handle;
  PortalPick *p = state.pending_pick;
  if (p && !p->sent)
    send (p, "wayland:" + exported_handle);
}
#endif

// Sends the pick with the handle by which the desktop places its picker over the window, or
// leaves it to go out once the handle has come.
void
send_with_parent (PortalPick *p)
{
  GdkWindow *window = gtk_widget_get_window (state.window);
  GdkDisplay *display = gdk_window_get_display (window);
#ifdef GDK_WINDOWING_X11
  if (GDK_IS_X11_DISPLAY (display))
    {
      char parent[32];
      g_snprintf (parent, sizeof parent, "x11:%lx", GDK_WINDOW_XID (window));
      send (p, parent);
      return;
    }
#endif
#ifdef GDK_WINDOWING_WAYLAND
  if (GDK_IS_WAYLAND_DISPLAY (display))
    {
      if (!exported_handle.empty ())
        {
          send (p, "wayland:" + exported_handle);
          return;
        }
      // The toolkit knows only the first version of the exporter; where the compositor lacks
      // it, no handle can come, and the picker goes without a parent.
      if (!exporting && gdk_wayland_display_query_registry (display, "zxdg_exporter_v1"))
        exporting = gdk_wayland_window_export_handle (window, on_handle_exported, nullptr, nullptr);
      if (exporting)
        return;
    }
#endif
  send (p, "");
}

} // namespace

void
start_portal_pick ()
{
  gtk_button_set_label (GTK_BUTTON (state.eyedropper_button), eyedropper_sampling_label);
  GDBusConnection *bus = g_bus_get_sync (G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus)
    {
      show_idle ();
      return;
    }
  if (!portal_owner_subscription)
    portal_owner_subscription = g_dbus_connection_signal_subscribe (
        bus, "org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged",
        "/org/freedesktop/DBus", portal_name, G_DBUS_SIGNAL_FLAGS_NONE, on_portal_owner_changed,
        nullptr, nullptr);
  PortalPick *p = new PortalPick;
  p->bus = bus;
  state.pending_pick = p;
  send_with_parent (p);
}

void
cancel_portal_pick ()
{
  end_pending (true);
  show_idle ();
}

void
on_window_destroy (GtkWidget *, gpointer)
{
  // The process ends with its window, before a reply still owed can be handled: such a request
  // is closed on the path its token fixed, which the portal gave it before replying.
  PortalPick *p = state.pending_pick;
  if (p && p->awaiting_reply)
    {
      send_close (p->bus, p->path);
      end_pending (false);
    }
  else
    end_pending (true);
}
