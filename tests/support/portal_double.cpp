// A stand-in for the desktop portal's colour picker on the test's session bus.
#include "portal_double.h"

#include <gio/gio.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace portal_double
{

namespace
{

const char *const interfaces_xml = R"(
<node>
  <interface name="org.freedesktop.portal.Screenshot">
    <method name="PickColor">
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="org.freedesktop.portal.Request">
    <method name="Close"/>
  </interface>
</node>)";

} // namespace

struct State
{
  Answer answer;
  std::array<double, 3> colour;
  std::atomic<int> picks{ 0 };
  std::atomic<int> closes{ 0 };
  mutable std::mutex mutex;
  std::string parent_window;
  int requests = 0;

  GMainContext *context = nullptr;
  GMainLoop *loop = nullptr;
  GDBusConnection *bus = nullptr;
  GDBusNodeInfo *info = nullptr;
  std::thread thread;
  std::condition_variable ready_changed;
  bool ready = false;
  bool failed = false;

  void serve ();
};

namespace
{

void
on_request_call (GDBusConnection *, const char *, const char *, const char *, const char *method,
                 GVariant *, GDBusMethodInvocation *invocation, gpointer user_data)
{
  State *s = static_cast<State *> (user_data);
  if (std::strcmp (method, "Close") == 0)
    {
      s->closes++;
      g_dbus_method_invocation_return_value (invocation, nullptr);
    }
}

const GDBusInterfaceVTable request_vtable = { on_request_call, nullptr, nullptr, { nullptr } };

// The request path that the caller computed from its handle_token: the unique name without
// its ':' and with '.' as '_'.
std::string
request_path (const char *sender, GVariant *options, int fallback)
{
  std::string name = sender[0] == ':' ? sender + 1 : sender;
  for (char &c : name)
    if (c == '.')
      c = '_';
  const char *token = nullptr;
  std::string token_text;
  if (g_variant_lookup (options, "handle_token", "&s", &token))
    token_text = token;
  else
    token_text = "t" + std::to_string (fallback);
  return "/org/freedesktop/portal/desktop/request/" + name + "/" + token_text;
}

void
on_screenshot_call (GDBusConnection *bus, const char *sender, const char *, const char *,
                    const char *method, GVariant *parameters, GDBusMethodInvocation *invocation,
                    gpointer user_data)
{
  State *s = static_cast<State *> (user_data);
  if (std::strcmp (method, "PickColor") != 0)
    {
      g_dbus_method_invocation_return_dbus_error (invocation,
                                                  "org.freedesktop.DBus.Error.UnknownMethod", "");
      return;
    }
  const char *parent = nullptr;
  GVariant *options = nullptr;
  g_variant_get (parameters, "(&s@a{sv})", &parent, &options);
  {
    std::lock_guard<std::mutex> lock (s->mutex);
    s->parent_window = parent;
  }
  s->picks++;

  if (s->answer == Answer::error)
    {
      g_variant_unref (options);
      g_dbus_method_invocation_return_dbus_error (invocation, "org.freedesktop.portal.Error.Failed",
                                                  "refused");
      return;
    }

  std::string path = request_path (sender, options, ++s->requests);
  g_variant_unref (options);
  GDBusInterfaceInfo *request
      = g_dbus_node_info_lookup_interface (s->info, "org.freedesktop.portal.Request");
  g_dbus_connection_register_object (bus, path.c_str (), request, &request_vtable, s, nullptr,
                                     nullptr);
  g_dbus_method_invocation_return_value (invocation, g_variant_new ("(o)", path.c_str ()));
  if (s->answer == Answer::never)
    return;

  guint32 response = 0;
  GVariantBuilder results;
  g_variant_builder_init (&results, G_VARIANT_TYPE_VARDICT);
  if (s->answer == Answer::colour)
    g_variant_builder_add (&results, "{sv}", "color",
                           g_variant_new ("(ddd)", s->colour[0], s->colour[1], s->colour[2]));
  else
    response = s->answer == Answer::cancelled ? 1 : 2;
  g_dbus_connection_emit_signal (bus, sender, path.c_str (), "org.freedesktop.portal.Request",
                                 "Response", g_variant_new ("(ua{sv})", response, &results),
                                 nullptr);
}

GVariant *
on_screenshot_property (GDBusConnection *, const char *, const char *, const char *,
                        const char *property, GError **, gpointer)
{
  if (std::strcmp (property, "version") == 0)
    return g_variant_new_uint32 (2);
  return nullptr;
}

const GDBusInterfaceVTable screenshot_vtable
    = { on_screenshot_call, on_screenshot_property, nullptr, { nullptr } };

// The bus's copy of every PickColor call, when the double only watches.
GDBusMessage *
on_watched_message (GDBusConnection *, GDBusMessage *message, gboolean incoming, gpointer user_data)
{
  State *s = static_cast<State *> (user_data);
  if (incoming && g_dbus_message_get_message_type (message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL
      && g_strcmp0 (g_dbus_message_get_member (message), "PickColor") == 0)
    {
      // A monitor may not answer, so the call goes no further here.
      s->picks++;
      g_object_unref (message);
      return nullptr;
    }
  return message;
}

bool
watch (State *s)
{
  g_dbus_connection_add_filter (s->bus, on_watched_message, s, nullptr);
  const char *rules[] = { "type='method_call',member='PickColor'", nullptr };
  GVariant *reply = g_dbus_connection_call_sync (
      s->bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.Monitoring",
      "BecomeMonitor", g_variant_new ("(^asu)", rules, 0u), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
      nullptr, nullptr);
  if (reply)
    g_variant_unref (reply);
  return reply != nullptr;
}

bool
own (State *s)
{
  s->info = g_dbus_node_info_new_for_xml (interfaces_xml, nullptr);
  GDBusInterfaceInfo *screenshot
      = g_dbus_node_info_lookup_interface (s->info, "org.freedesktop.portal.Screenshot");
  g_dbus_connection_register_object (s->bus, "/org/freedesktop/portal/desktop", screenshot,
                                     &screenshot_vtable, s, nullptr, nullptr);
  // Flag 4 asks not to be queued; reply 1 means the name is ours.
  GVariant *reply = g_dbus_connection_call_sync (
      s->bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "RequestName", g_variant_new ("(su)", "org.freedesktop.portal.Desktop", 4u),
      G_VARIANT_TYPE ("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
  guint32 result = 0;
  if (reply)
    {
      g_variant_get (reply, "(u)", &result);
      g_variant_unref (reply);
    }
  return result == 1;
}

} // namespace

void
State::serve ()
{
  g_main_context_push_thread_default (context);
  bool ok = false;
  char *address = g_dbus_address_get_for_bus_sync (G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (address)
    bus = g_dbus_connection_new_for_address_sync (
        address,
        GDBusConnectionFlags (G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                              | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
  g_free (address);
  if (bus)
    ok = answer == Answer::absent ? watch (this) : own (this);
  {
    std::lock_guard<std::mutex> lock (mutex);
    ready = true;
    failed = !ok;
  }
  ready_changed.notify_all ();
  if (ok)
    g_main_loop_run (loop);
  if (bus)
    {
      g_dbus_connection_close_sync (bus, nullptr, nullptr);
      g_object_unref (bus);
    }
  g_main_context_pop_thread_default (context);
}

Portal::Portal (Answer answer, std::array<double, 3> colour) : state_ (new State)
{
  state_->answer = answer;
  state_->colour = colour;
  state_->context = g_main_context_new ();
  state_->loop = g_main_loop_new (state_->context, FALSE);
  state_->thread = std::thread ([s = state_.get ()] { s->serve (); });
  std::unique_lock<std::mutex> lock (state_->mutex);
  state_->ready_changed.wait (lock, [this] { return state_->ready; });
  // A double that cannot take its place on the bus would turn every case into another one.
  if (state_->failed)
    std::abort ();
}

Portal::~Portal ()
{
  g_main_context_invoke (
      state_->context,
      [] (gpointer loop) {
        g_main_loop_quit (static_cast<GMainLoop *> (loop));
        return G_SOURCE_REMOVE;
      },
      state_->loop);
  state_->thread.join ();
  if (state_->info)
    g_dbus_node_info_unref (state_->info);
  g_main_loop_unref (state_->loop);
  g_main_context_unref (state_->context);
}

int
Portal::picks () const
{
  return state_->picks;
}

int
Portal::closes () const
{
  return state_->closes;
}

std::string
Portal::parent_window () const
{
  std::lock_guard<std::mutex> lock (state_->mutex);
  return state_->parent_window;
}

} // namespace portal_double
