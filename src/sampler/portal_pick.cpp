// Picking through the desktop's own colour picker (the desktop portal's Screenshot.PickColor
// over the session bus), where the screen cannot be read back.
#include "sampler/portal_pick.h"

#include <gio/gio.h>

#include <string>
#include <utility>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

#include "sampler/picked_colour.h"

namespace
{

const char *const portal_name = "org.freedesktop.portal.Desktop";
const char *const portal_path = "/org/freedesktop/portal/desktop";
const char *const request_interface = "org.freedesktop.portal.Request";

enum class Stage
{
  waiting_for_handle, // nothing has gone out yet
  call_out,           // PickColor sent, its reply not yet here
  answered,           // the Response came before the reply, which now only frees it
  request_made,       // the portal has named the request; a Response ends it
};

// One request to the portal. While the call is out, its reply frees it, whether it is still
// the pending pick or not; otherwise it is freed as soon as it ends.
struct PortalPick
{
  Stage stage = Stage::waiting_for_handle;
  PortalPickAnswer answer = nullptr;
  GDBusConnection *bus = nullptr;
  std::string portal; // the unique name of the portal that answers; "" while none is known
  std::string path;   // the request's object path, where its Response comes
  guint response_subscription = 0;
};

PortalPick *pending = nullptr;
unsigned tokens_used = 0;
guint portal_owner_subscription = 0;

// The window's handle on Wayland, exported once and valid for as long as the window is shown.
// It is never unexported: the toolkit drops the export with the window's surface, and an
// unexport after that is a critical.
std::string exported_handle;
bool exporting = false;

// The unique name that owns the portal's name now, "" if none does.
std::string
portal_owner (GDBusConnection *bus)
{
  GVariant *reply = g_dbus_connection_call_sync (
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetNameOwner",
      g_variant_new ("(s)", portal_name), G_VARIANT_TYPE ("(s)"), G_DBUS_CALL_FLAGS_NONE, -1,
      nullptr, nullptr);
  if (!reply)
    return "";
  const char *owner;
  g_variant_get (reply, "(&s)", &owner);
  std::string name = owner;
  g_variant_unref (reply);
  return name;
}

// Where calls go: the portal that answers, or its well-known name while none is known.
const char *
destination (const PortalPick *p)
{
  return p->portal.empty () ? portal_name : p->portal.c_str ();
}

void
send_close (const PortalPick *p, const std::string &path)
{
  // No reply is asked for: a request the portal has already ended has nothing to say.
  g_dbus_connection_call (p->bus, destination (p), path.c_str (), request_interface, "Close",
                          nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
}

void
stop_listening (PortalPick *p)
{
  if (p->response_subscription)
    g_dbus_connection_signal_unsubscribe (p->bus, std::exchange (p->response_subscription, 0));
}

void
release (PortalPick *p)
{
  stop_listening (p);
  g_object_unref (p->bus);
  delete p;
}

// The pending pick ends by itself; its answer is told last, free to start the next pick.
void
finish (std::optional<Rgb> colour)
{
  PortalPick *p = std::exchange (pending, nullptr);
  PortalPickAnswer answer = p->answer;
  if (p->stage == Stage::call_out)
    {
      stop_listening (p);
      p->stage = Stage::answered;
    }
  else
    release (p);
  answer (colour);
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

// Only the portal's own connection is heard on the request's path: its sender is compared
// with the portal's unique name, which needs no trust in how the library follows a well-known
// one.
void
on_response (GDBusConnection *, const char *sender, const char *path, const char *, const char *,
             GVariant *parameters, gpointer)
{
  if (pending && pending->path == path && !pending->portal.empty () && pending->portal == sender)
    finish (answered_colour (parameters));
}

void
listen (PortalPick *p)
{
  stop_listening (p);
  p->response_subscription = g_dbus_connection_signal_subscribe (
      p->bus, p->portal.empty () ? nullptr : p->portal.c_str (), request_interface, "Response",
      p->path.c_str (), nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_response, nullptr, nullptr);
}

// The portal that made the request leaves the bus: it answers no request of ours again, and
// the next pick goes to whichever portal owns the name then. A call still out is answered with
// an error by the bus instead.
void
on_portal_owner_changed (GDBusConnection *, const char *, const char *, const char *, const char *,
                         GVariant *parameters, gpointer)
{
  if (!g_variant_is_of_type (parameters, G_VARIANT_TYPE ("(sss)")))
    return;
  const char *name, *old_owner, *new_owner;
  g_variant_get (parameters, "(&s&s&s)", &name, &old_owner, &new_owner);
  if (!pending)
    return;
  // A portal the bus starts for the call takes its name before it can answer.
  if (pending->stage == Stage::call_out && pending->portal.empty ())
    pending->portal = new_owner;
  else if (pending->stage == Stage::request_made && pending->portal == old_owner)
    finish (std::nullopt);
}

void
on_pick_color_returned (GObject *source, GAsyncResult *result, gpointer user_data)
{
  PortalPick *p = static_cast<PortalPick *> (user_data);
  GVariant *reply = g_dbus_connection_call_finish (G_DBUS_CONNECTION (source), result, nullptr);
  std::string handle;
  if (reply)
    {
      const char *path;
      g_variant_get (reply, "(&o)", &path);
      handle = path;
      g_variant_unref (reply);
    }

  if (p != pending)
    {
      // Cancelled while the call was out: the request it made, if any, is closed now. One
      // that has answered already has ended.
      if (!handle.empty () && p->stage != Stage::answered)
        send_close (p, handle);
      release (p);
      return;
    }
  p->stage = Stage::request_made;
  if (handle.empty ())
    {
      finish (std::nullopt);
      return;
    }
  // Where the bus started the portal for this call and its name's change was not seen, it is
  // asked now who answers.
  if (p->portal.empty ())
    p->portal = portal_owner (p->bus);
  if (p->portal.empty ())
    finish (std::nullopt);
  else if (p->path != handle)
    {
      // A portal that does not follow the token answers on the path it chose.
      p->path = handle;
      listen (p);
    }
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
  // Where no portal runs yet, the call goes to its well-known name for the bus to start one,
  // and the Response is heard from whichever connection then takes that name.
  p->portal = portal_owner (p->bus);
  listen (p);

  p->stage = Stage::call_out;
  // The reply only names the request, and comes at once; the person's choice comes with the
  // Response. No time-out: a portal that holds the reply (behind a dialog of its own) must not
  // be given up on while the person may still pick, and the person can always cancel.
  g_dbus_connection_call (p->bus, destination (p), portal_path, "org.freedesktop.portal.Screenshot",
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
  if (pending && pending->stage == Stage::waiting_for_handle)
    send (pending, "wayland:" + exported_handle);
}
#endif

// Sends the pick with the handle by which the desktop places its picker over the window, or
// leaves it to go out once the handle has come.
void
send_with_parent (PortalPick *p, GdkWindow *window)
{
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
start_portal_pick (GdkWindow *parent, PortalPickAnswer answer)
{
  if (pending)
    return;
  GDBusConnection *bus = g_bus_get_sync (G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus)
    {
      answer (std::nullopt);
      return;
    }
  if (!portal_owner_subscription)
    portal_owner_subscription = g_dbus_connection_signal_subscribe (
        bus, "org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged",
        "/org/freedesktop/DBus", portal_name, G_DBUS_SIGNAL_FLAGS_NONE, on_portal_owner_changed,
        nullptr, nullptr);
  pending = new PortalPick{ Stage::waiting_for_handle, answer, bus, {}, {}, 0 };
  send_with_parent (pending, parent);
}

bool
portal_pick_pending ()
{
  return pending != nullptr;
}

void
cancel_portal_pick ()
{
  PortalPick *p = std::exchange (pending, nullptr);
  if (!p)
    return;
  if (p->stage == Stage::call_out)
    {
      // Its reply frees it, and closes the request it names.
      stop_listening (p);
      return;
    }
  if (p->stage == Stage::request_made)
    send_close (p, p->path);
  release (p);
}

void
cancel_portal_pick_at_exit ()
{
  // The process ends with its window, before a reply still owed can be handled: such a request
  // is closed on the path its token fixed, which the portal gave it before replying.
  if (pending && pending->stage == Stage::call_out)
    send_close (pending, pending->path);
  cancel_portal_pick ();
}
