// Picking through the desktop's own colour picker (the desktop portal's Screenshot.PickColor
// over the session bus), where the screen cannot be read back. Every step on the bus is asked
// for and answered through a callback: the main loop never waits on the bus.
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
  getting_bus,  // the session bus is on its way
  preparing,    // waiting for the window's handle
  call_out,     // PickColor sent, its reply not yet here
  answered,     // ended (a Response, or closed) before the reply, which now only frees it
  request_made, // the portal has named the request; a Response ends it
};

// One request to the portal. The callback that is still to come frees it once it is no longer
// the pending pick: the bus's while it is on its way, the reply while the call is out. In every
// other stage it is freed as soon as it ends. What it listens to on the bus goes when it ends,
// whichever way it ends.
struct PortalPick
{
  Stage stage = Stage::getting_bus;
  PortalPickAnswer answer = nullptr;
  gpointer user_data = nullptr;
  GdkWindow *parent = nullptr; // a reference of the pick's own, until the call goes out
  GDBusConnection *bus = nullptr;
  std::optional<std::string> parent_handle; // the window as the desktop knows it, once known
  std::string portal; // the unique name of the portal that answers; "" while none is known
  std::string path;   // the request's object path, where its Response comes
  guint response_subscription = 0;
  guint portal_watch = 0;
};

PortalPick *pending = nullptr;
unsigned tokens_used = 0;
// Once the first pick has it, the next ones need not wait for it: the application holds the
// same connection for as long as it runs.
GDBusConnection *session_bus = nullptr;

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
  if (p->portal_watch)
    g_bus_unwatch_name (std::exchange (p->portal_watch, 0));
}

void
release (PortalPick *p)
{
  stop_listening (p);
  if (p->parent)
    g_object_unref (p->parent);
  if (p->bus)
    g_object_unref (p->bus);
  delete p;
}

// The pending pick ends by itself; its answer is told last, free to start the next pick.
void
finish (std::optional<Rgb> colour)
{
  PortalPick *p = std::exchange (pending, nullptr);
  PortalPickAnswer answer = p->answer;
  gpointer user_data = p->user_data;
  if (p->stage == Stage::call_out)
    {
      stop_listening (p);
      p->stage = Stage::answered;
    }
  else
    release (p);
  answer (colour, user_data);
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
  if (p->response_subscription)
    g_dbus_connection_signal_unsubscribe (p->bus, std::exchange (p->response_subscription, 0));
  p->response_subscription = g_dbus_connection_signal_subscribe (
      p->bus, p->portal.empty () ? nullptr : p->portal.c_str (), request_interface, "Response",
      p->path.c_str (), nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_response, nullptr, nullptr);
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
      // that has answered, or was closed on its token's path as the window went, has ended.
      if (!handle.empty () && (p->stage != Stage::answered || handle != p->path))
        send_close (p, handle);
      release (p);
      return;
    }
  p->stage = Stage::request_made;
  if (handle.empty ())
    finish (std::nullopt);
  else if (p->path != handle)
    {
      // A portal that does not follow the token answers on the path it chose.
      p->path = handle;
      listen (p);
    }
}

void
send (PortalPick *p)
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
  listen (p);

  p->stage = Stage::call_out;
  g_clear_object (&p->parent);
  // The reply only names the request, and comes at once; the person's choice comes with the
  // Response. No time-out: a portal that holds the reply (behind a dialog of its own) must not
  // be given up on while the person may still pick, and the person can always cancel.
  g_dbus_connection_call (
      p->bus, destination (p), portal_path, "org.freedesktop.portal.Screenshot", "PickColor",
      g_variant_new ("(sa{sv})", p->parent_handle->c_str (), &options), G_VARIANT_TYPE ("(o)"),
      G_DBUS_CALL_FLAGS_NONE, G_MAXINT, nullptr, on_pick_color_returned, p);
}

// The call goes out as soon as the bus and the window's handle are both there.
void
send_when_ready (PortalPick *p)
{
  if (p->stage == Stage::preparing && p->parent_handle)
    send (p);
}

// The watch of the portal's name lives as long as the pick is pending, so these are only ever
// told of the pending pick. Its first word, who owns the name when the pick begins, comes
// before any answer to the call: the bus answers the question before it passes the call on.
void
on_portal_appeared (GDBusConnection *, const char *, const char *owner, gpointer user_data)
{
  PortalPick *p = static_cast<PortalPick *> (user_data);
  // A portal the bus starts for the call takes its name before it can answer.
  if (p->portal.empty ())
    p->portal = owner;
}

// The portal that made the request leaves the bus: it answers no request of ours again, and
// the next pick goes to whichever portal owns the name then. A call still out is answered with
// an error by the bus instead.
void
on_portal_vanished (GDBusConnection *, const char *, gpointer user_data)
{
  PortalPick *p = static_cast<PortalPick *> (user_data);
  if (p->stage == Stage::preparing)
    p->portal.clear ();
  else if (p->stage == Stage::request_made && !p->portal.empty ())
    finish (std::nullopt);
}

void
on_the_bus (PortalPick *p)
{
  p->bus = G_DBUS_CONNECTION (g_object_ref (session_bus));
  p->stage = Stage::preparing;
  // The watch asks the bus who owns the name now, and goes on telling each change. Its
  // question goes out before the call, which need not wait for the answer.
  p->portal_watch
      = g_bus_watch_name_on_connection (p->bus, portal_name, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                        on_portal_appeared, on_portal_vanished, p, nullptr);
  send_when_ready (p);
}

void
on_bus_got (GObject *, GAsyncResult *result, gpointer user_data)
{
  PortalPick *p = static_cast<PortalPick *> (user_data);
  GDBusConnection *bus = g_bus_get_finish (result, nullptr);
  if (bus && !session_bus)
    session_bus = G_DBUS_CONNECTION (g_object_ref (bus));
  if (bus)
    g_object_unref (bus);
  if (p != pending)
    release (p);
  else if (!session_bus)
    finish (std::nullopt);
  else
    on_the_bus (p);
}

#ifdef GDK_WINDOWING_WAYLAND
// The window's handle on Wayland belongs to the window: it is kept with the window, exported
// once and valid for as long as its surface is shown. The toolkit drops the export with the
// surface (an unexport after that is a critical), and the record goes with the window.
struct ExportedHandle
{
  std::string handle; // "" until the compositor has given it
  bool exporting = false;
};

const char *const exported_handle_key = "huevane-exported-handle";

ExportedHandle &
exported_handle_of (GdkWindow *window)
{
  auto *h
      = static_cast<ExportedHandle *> (g_object_get_data (G_OBJECT (window), exported_handle_key));
  if (!h)
    {
      h = new ExportedHandle;
      g_object_set_data_full (G_OBJECT (window), exported_handle_key, h,
                              [] (gpointer data) { delete static_cast<ExportedHandle *> (data); });
    }
  return *h;
}

void
on_handle_exported (GdkWindow *window, const char *handle, gpointer)
{
  ExportedHandle &h = exported_handle_of (window);
  h.exporting = false;
  h.handle = handle;
  if (pending && pending->parent == window && !pending->parent_handle)
    {
      pending->parent_handle = "wayland:" + h.handle;
      send_when_ready (pending);
    }
}
#endif

// The handle by which the desktop places its picker over the window; left unknown while the
// window's handle is still to come on Wayland. Without one, the picker goes without a parent.
void
find_parent_handle (PortalPick *p)
{
  GdkWindow *window = p->parent;
  GdkDisplay *display = gdk_window_get_display (window);
#ifdef GDK_WINDOWING_X11
  if (GDK_IS_X11_DISPLAY (display))
    {
      char parent[32];
      g_snprintf (parent, sizeof parent, "x11:%lx", GDK_WINDOW_XID (window));
      p->parent_handle = parent;
      return;
    }
#endif
#ifdef GDK_WINDOWING_WAYLAND
  if (GDK_IS_WAYLAND_DISPLAY (display))
    {
      ExportedHandle &h = exported_handle_of (window);
      if (!h.handle.empty ())
        {
          p->parent_handle = "wayland:" + h.handle;
          return;
        }
      // The toolkit knows only the first version of the exporter; where the compositor lacks
      // it, no handle can come.
      if (!h.exporting && gdk_wayland_display_query_registry (display, "zxdg_exporter_v1"))
        h.exporting
            = gdk_wayland_window_export_handle (window, on_handle_exported, nullptr, nullptr);
      if (h.exporting)
        return;
    }
#endif
  p->parent_handle = "";
}

} // namespace

void
start_portal_pick (GdkWindow *parent, PortalPickAnswer answer, gpointer user_data)
{
  if (pending)
    return;
  pending = new PortalPick;
  pending->answer = answer;
  pending->user_data = user_data;
  pending->parent = GDK_WINDOW (g_object_ref (parent));
  find_parent_handle (pending);
  // A connection the bus has closed is given up for the next one.
  if (session_bus && g_dbus_connection_is_closed (session_bus))
    g_clear_object (&session_bus);
  if (session_bus)
    on_the_bus (pending);
  else
    g_bus_get (G_BUS_TYPE_SESSION, nullptr, on_bus_got, pending);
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
  switch (p->stage)
    {
    case Stage::getting_bus:
      // The bus's callback frees it.
      return;
    case Stage::call_out:
      // Its reply frees it, and closes the request it names.
      stop_listening (p);
      return;
    case Stage::request_made:
      send_close (p, p->path);
      break;
    case Stage::preparing:
    case Stage::answered:
      break;
    }
  release (p);
}

void
cancel_portal_pick_at_exit ()
{
  // The window goes, and the process may end before a reply still owed is handled (or live on,
  // serving the clipboard): such a request is closed now on the path its token fixed, which the
  // portal gave it before replying, and its reply, should it come, only frees it.
  if (pending && pending->stage == Stage::call_out)
    {
      PortalPick *p = std::exchange (pending, nullptr);
      send_close (p, p->path);
      stop_listening (p);
      p->stage = Stage::answered;
      return;
    }
  cancel_portal_pick ();
}
