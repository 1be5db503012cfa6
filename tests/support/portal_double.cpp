// A stand-in for the desktop portal's colour picker on the test's session bus.
#include "portal_double.h"

#include <gio/gio.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace portal_double
{

namespace
{

// Plays the desktop portal on the session bus, so that a test can script how PickColor calls are
// answered. A Portal starts one thread for State::serve, where the double either owns the portal's
// name or, if the first script says absent, just watches the bus as a monitor. A call takes its
// script by number, then opens a request and ends it with a Response, or leaves it open for the
// test to settle through respond, fail_held_calls or leave_bus. Those three hand their work to the
// thread through State::run.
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

// A request begun and not yet ended: its object on the bus.
struct Request
{
  std::string path;
  std::string sender;
  guint registration;
  GDBusMethodInvocation *held = nullptr; // its PickColor, not yet replied to
  GVariant *deferred = nullptr;          // its Response, sent once the caller listens on path
};

// Opens a new connection on each call, unlike GLib's shared one, so the double and its spoofer
// have different unique names. Null on failure; otherwise the caller owns it.
GDBusConnection *
connect_to_session_bus ()
{
  char *address = g_dbus_address_get_for_bus_sync (G_BUS_TYPE_SESSION, nullptr, nullptr);
  GDBusConnection *bus = nullptr;
  if (address)
    bus = g_dbus_connection_new_for_address_sync (
        address,
        GDBusConnectionFlags (G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                              | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
  g_free (address);
  return bus;
}

} // namespace

struct State
{
  std::vector<Script> scripts; // guarded by mutex once the double serves
  int first_call = 0;          // the call that follows scripts[0]
  std::atomic<int> picks{ 0 };
  std::atomic<int> closes{ 0 };
  std::atomic<int> decoys{ 0 };
  mutable std::mutex mutex; // guards parent_window, open, most and portal_rules
  std::string parent_window;
  int open = 0;
  int most = 0;
  // The match rules on the portal's names and interfaces that each caller holds, by sender:
  // added with AddMatch, gone with RemoveMatch or with the caller.
  std::map<std::string, std::multiset<std::string>> portal_rules;

  // Only the double's own thread touches these.
  std::vector<Request> requests;
  GDBusConnection *spoofer = nullptr;
  GDBusConnection *monitor = nullptr; // sees the callers' match rules
  guint monitor_filter = 0;

  GMainContext *context = nullptr;
  GMainLoop *loop = nullptr;
  GDBusConnection *bus = nullptr;
  GDBusNodeInfo *info = nullptr;
  std::thread thread;
  std::condition_variable ready_changed;
  bool ready = false;
  bool failed = false;

  void serve ();
  // Runs f in the double's thread and returns once it has run.
  void run (const std::function<void ()> &f);

  // Calls are numbered from 0. With two scripts and first_call 0, calls 0, 1 and 5 get scripts 0,
  // 1 and 1. A number below first_call turns into a huge size_t and so gets the last script as
  // well.
  Script
  script_for (int call) const
  {
    std::lock_guard<std::mutex> lock (mutex);
    return scripts[std::min<size_t> (call - first_call, scripts.size () - 1)];
  }

  void
  count_open (int change)
  {
    std::lock_guard<std::mutex> lock (mutex);
    open += change;
    most = std::max (most, open);
  }

  // Sends the Response that ends a request (none: it ends silently), and takes its object
  // off the bus. A call still held is dropped unanswered.
  void
  end_request (const std::string &path, GVariant *body)
  {
    auto r = std::find_if (requests.begin (), requests.end (),
                           [&] (const Request &q) { return q.path == path; });
    if (r == requests.end ())
      return;
    if (body)
      g_dbus_connection_emit_signal (bus, r->sender.c_str (), path.c_str (),
                                     "org.freedesktop.portal.Request", "Response", body, nullptr);
    g_dbus_connection_unregister_object (bus, r->registration);
    if (r->held)
      g_object_unref (r->held);
    if (r->deferred)
      g_variant_unref (r->deferred);
    requests.erase (r);
    count_open (-1);
  }

  // Ends every request that matches, silently.
  void
  end_requests (const std::function<bool (const Request &)> &which)
  {
    std::vector<std::string> paths;
    for (const Request &r : requests)
      if (which (r))
        paths.push_back (r.path);
    for (const std::string &path : paths)
      end_request (path, nullptr);
  }
};

namespace
{

// The leading 0 is the portal's code for success. The result is a floating reference, which the
// signal call that sends it takes over.
GVariant *
colour_response (std::array<double, 3> c)
{
  GVariantBuilder results;
  g_variant_builder_init (&results, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add (&results, "{sv}", "color", g_variant_new ("(ddd)", c[0], c[1], c[2]));
  return g_variant_new ("(ua{sv})", 0u, &results);
}

GVariant *
code_response (guint32 code)
{
  GVariantBuilder results;
  g_variant_builder_init (&results, G_VARIANT_TYPE_VARDICT);
  return g_variant_new ("(ua{sv})", code, &results);
}

// Gives the wrong colour for decoys and repeated Responses: 1, 0.25, 0 becomes 0, 0.75, 1. A
// channel of 0.5 stays as it is, so a test cannot tell mid grey from its inverse.
std::array<double, 3>
inverse (std::array<double, 3> c)
{
  return { 1 - c[0], 1 - c[1], 1 - c[2] };
}

void
on_request_call (GDBusConnection *, const char *, const char *path, const char *,
                 const char *method, GVariant *, GDBusMethodInvocation *invocation,
                 gpointer user_data)
{
  State *s = static_cast<State *> (user_data);
  if (std::strcmp (method, "Close") == 0)
    {
      s->closes++;
      g_dbus_method_invocation_return_value (invocation, nullptr);
      // A closed request sends no Response.
      s->end_request (path, nullptr);
    }
}

const GDBusInterfaceVTable request_vtable = { on_request_call, nullptr, nullptr, { nullptr } };

// The request path that the caller computed from its handle_token: the unique name without
// its ':' and with '.' as '_'.
std::string
request_path (const char *sender, const std::string &token)
{
  // Sender :1.42 with token abc gives a path that ends in request/1_42/abc.
  std::string name = sender[0] == ':' ? sender + 1 : sender;
  for (char &c : name)
    if (c == '.')
      c = '_';
  return "/org/freedesktop/portal/desktop/request/" + name + "/" + token;
}

// Sends the inverse colour in a Response that the caller ought to ignore: either from the double
// itself on a path with another token, or on the right path from another connection. The flush
// writes the spoofed signal out before the double goes on to its own Response.
void
send_decoy (State *s, const Script &script, const char *sender, const std::string &path)
{
  GVariant *body = colour_response (inverse (script.colour));
  if (script.decoy == Decoy::other_path)
    g_dbus_connection_emit_signal (s->bus, sender, request_path (sender, "decoy").c_str (),
                                   "org.freedesktop.portal.Request", "Response", body, nullptr);
  else
    {
      if (!s->spoofer)
        s->spoofer = connect_to_session_bus ();
      g_dbus_connection_emit_signal (s->spoofer, sender, path.c_str (),
                                     "org.freedesktop.portal.Request", "Response", body, nullptr);
      g_dbus_connection_flush_sync (s->spoofer, nullptr, nullptr);
    }
  s->decoys++;
}

// A match rule that a caller has added; the double's thread sends the Responses it was
// keeping for that caller's listening on their path.
struct MatchRule
{
  State *s;
  std::string sender;
  std::string rule;
};

gboolean
send_deferred (gpointer data)
{
  const MatchRule *m = static_cast<MatchRule *> (data);
  for (const Request &r : m->s->requests)
    if (r.deferred && r.sender == m->sender
        && m->rule.find ("path='" + r.path + "'") != std::string::npos)
      {
        // The request's end releases the double's hold on the body, after it has gone out.
        m->s->end_request (std::string (r.path), r.deferred);
        break;
      }
  return G_SOURCE_REMOVE;
}

// Runs in the monitor's own thread. A monitor may not answer, so a call goes no further.
GDBusMessage *
on_monitored_message (GDBusConnection *, GDBusMessage *message, gboolean incoming,
                      gpointer user_data)
{
  if (!incoming || g_dbus_message_get_message_type (message) != G_DBUS_MESSAGE_TYPE_METHOD_CALL)
    return message;
  GVariant *body = g_dbus_message_get_body (message);
  const char *member = g_dbus_message_get_member (message);
  const char *rule = nullptr;
  if (body && g_variant_is_of_type (body, G_VARIANT_TYPE ("(s)")))
    g_variant_get (body, "(&s)", &rule);
  State *s = static_cast<State *> (user_data);
  const char *sender = g_dbus_message_get_sender (message);
  if (rule && sender && strstr (rule, "org.freedesktop.portal"))
    {
      std::lock_guard<std::mutex> lock (s->mutex);
      std::multiset<std::string> &rules = s->portal_rules[sender];
      auto r = rules.find (rule);
      if (g_strcmp0 (member, "AddMatch") == 0)
        rules.insert (rule);
      else if (r != rules.end ())
        rules.erase (r);
    }
  if (g_strcmp0 (member, "AddMatch") == 0 && rule)
    {
      g_main_context_invoke_full (s->context, G_PRIORITY_DEFAULT, send_deferred,
                                  new MatchRule{ s, g_dbus_message_get_sender (message), rule },
                                  [] (gpointer data) { delete static_cast<MatchRule *> (data); });
    }
  g_object_unref (message);
  return nullptr;
}

// Once, from the start: a connection of the double's that sees every match rule a caller adds
// or removes.
bool
watch_match_rules (State *s)
{
  if (s->monitor)
    return true;
  s->monitor = connect_to_session_bus ();
  if (!s->monitor)
    return false;
  s->monitor_filter = g_dbus_connection_add_filter (s->monitor, on_monitored_message, s, nullptr);
  const char *rules[]
      = { "type='method_call',interface='org.freedesktop.DBus',member='AddMatch'",
          "type='method_call',interface='org.freedesktop.DBus',member='RemoveMatch'", nullptr };
  GVariant *reply = g_dbus_connection_call_sync (
      s->monitor, "org.freedesktop.DBus", "/org/freedesktop/DBus",
      "org.freedesktop.DBus.Monitoring", "BecomeMonitor", g_variant_new ("(^asu)", rules, 0u),
      nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
  if (reply)
    g_variant_unref (reply);
  return reply != nullptr;
}

// A caller that leaves the bus: its requests end, as the real portal closes them.
void
on_name_owner_changed (GDBusConnection *, const char *, const char *, const char *, const char *,
                       GVariant *parameters, gpointer user_data)
{
  if (!g_variant_is_of_type (parameters, G_VARIANT_TYPE ("(sss)")))
    return;
  const char *name, *old_owner, *new_owner;
  g_variant_get (parameters, "(&s&s&s)", &name, &old_owner, &new_owner);
  if (name[0] != ':' || new_owner[0] != '\0')
    return;
  std::string gone = name;
  State *s = static_cast<State *> (user_data);
  s->end_requests ([&] (const Request &r) { return r.sender == gone; });
  std::lock_guard<std::mutex> lock (s->mutex);
  s->portal_rules.erase (gone);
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
  const Script script = s->script_for (s->picks++);

  if (script.answer == Answer::error)
    {
      g_variant_unref (options);
      g_dbus_method_invocation_return_dbus_error (invocation, "org.freedesktop.portal.Error.Failed",
                                                  "refused");
      return;
    }
  const char *token = nullptr;
  std::string path = request_path (sender, g_variant_lookup (options, "handle_token", "&s", &token)
                                               ? std::string (token)
                                               : "t" + std::to_string (s->picks.load ()));
  g_variant_unref (options);
  if (script.own_path)
    {
      path = request_path (sender, "own" + std::to_string (s->picks.load ()));
    }
  // The request is on the bus before the reply names it; a held call is a request the portal
  // has begun on.
  GDBusInterfaceInfo *request
      = g_dbus_node_info_lookup_interface (s->info, "org.freedesktop.portal.Request");
  guint registration = g_dbus_connection_register_object (bus, path.c_str (), request,
                                                          &request_vtable, s, nullptr, nullptr);
  s->requests.push_back ({ path, sender, registration });
  s->count_open (1);
  if (script.answer == Answer::held)
    {
      s->requests.back ().held = invocation;
      return;
    }
  // The Response that ends the request: the last of script.responses.
  auto final_body = [&] {
    GVariant *body = nullptr;
    if (script.answer == Answer::cancelled || script.answer == Answer::other)
      body = code_response (script.answer == Answer::cancelled ? 1 : 2);
    else if (script.response_body)
      body = g_variant_parse (nullptr, script.response_body, nullptr, nullptr, nullptr);
    else
      body = colour_response (script.responses > 1 ? inverse (script.colour) : script.colour);
    // A body that does not parse is a mistake in the test, not a case.
    if (!body)
      std::abort ();
    return body;
  };
  if (script.answer_first)
    {
      s->end_request (path, final_body ());
      g_dbus_method_invocation_return_value (invocation, g_variant_new ("(o)", path.c_str ()));
      return;
    }
  g_dbus_method_invocation_return_value (invocation, g_variant_new ("(o)", path.c_str ()));

  if (script.decoy != Decoy::none)
    send_decoy (s, script, sender, path);
  if (script.answer == Answer::never)
    return;

  for (int i = 1; i < script.responses; i++)
    g_dbus_connection_emit_signal (
        bus, sender, path.c_str (), "org.freedesktop.portal.Request", "Response",
        i == 1 ? colour_response (script.colour) : colour_response (inverse (script.colour)),
        nullptr);
  GVariant *body = final_body ();
  if (script.own_path)
    s->requests.back ().deferred = g_variant_ref_sink (body);
  else
    s->end_request (path, body);
}

GVariant *
on_screenshot_property (GDBusConnection *, const char *, const char *, const char *,
                        const char *property, GError **, gpointer)
{
  // Version 2 is the first of this portal interface to have PickColor.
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
  // Filters run in GDBus's worker thread, not the double's, so this touches just the atomic
  // counter.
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
  g_dbus_connection_signal_subscribe (s->bus, "org.freedesktop.DBus", "org.freedesktop.DBus",
                                      "NameOwnerChanged", "/org/freedesktop/DBus", nullptr,
                                      G_DBUS_SIGNAL_FLAGS_NONE, on_name_owner_changed, s, nullptr);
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

// Everything of the double's on the bus goes; held calls are dropped unanswered, as the bus
// answers them for a portal that has gone.
void
leave (State *s)
{
  if (!g_dbus_connection_is_closed (s->bus))
    g_dbus_connection_close_sync (s->bus, nullptr, nullptr);
  s->end_requests ([] (const Request &) { return true; });
}

} // namespace

void
State::serve ()
{
  g_main_context_push_thread_default (context);
  bool ok = false;
  bus = connect_to_session_bus ();
  if (bus)
    ok = (scripts[0].answer == Answer::absent ? watch (this) : own (this))
         && watch_match_rules (this);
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
      leave (this);
      g_object_unref (bus);
    }
  if (spoofer)
    {
      g_dbus_connection_close_sync (spoofer, nullptr, nullptr);
      g_object_unref (spoofer);
    }
  if (monitor)
    {
      g_dbus_connection_remove_filter (monitor, monitor_filter);
      g_dbus_connection_close_sync (monitor, nullptr, nullptr);
      g_object_unref (monitor);
    }
  g_main_context_pop_thread_default (context);
}

void
State::run (const std::function<void ()> &f)
{
  // The job lives on the caller's stack, which lasts because run waits for done. It is notified
  // under the lock, as the caller could otherwise return and destroy the condition variable first.
  // Callers must not hold State's mutex, which f may take.
  struct Job
  {
    const std::function<void ()> &f;
    std::mutex mutex;
    std::condition_variable done_changed;
    bool done = false;
  } job{ f, {}, {}, false };
  g_main_context_invoke (
      context,
      [] (gpointer data) {
        Job *j = static_cast<Job *> (data);
        j->f ();
        std::lock_guard<std::mutex> lock (j->mutex);
        j->done = true;
        j->done_changed.notify_all ();
        return G_SOURCE_REMOVE;
      },
      &job);
  std::unique_lock<std::mutex> lock (job.mutex);
  job.done_changed.wait (lock, [&] { return job.done; });
}

Portal::Portal (Answer answer, std::array<double, 3> colour)
    : Portal (std::vector<Script>{ { answer, colour } })
{
}

// Returns once the name is owned or the monitor is in place, so a call made after construction is
// not missed. The context and loop are made first because the thread uses them.
Portal::Portal (std::vector<Script> scripts) : state_ (new State)
{
  state_->scripts = std::move (scripts);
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
  // The quit is queued so that it runs inside the loop. Called directly it could come before
  // g_main_loop_run, which would then start with nothing left to stop it.
  g_main_context_invoke (
      state_->context,
      [] (gpointer loop) {
        g_main_loop_quit (static_cast<GMainLoop *> (loop));
        return G_SOURCE_REMOVE;
      },
      state_->loop);
  // Joined before the loop, context and description are released, as serve uses them to its end.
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

int
Portal::decoys () const
{
  return state_->decoys;
}

// Counts held calls too, though they have no request object yet.
int
Portal::open_requests () const
{
  std::lock_guard<std::mutex> lock (state_->mutex);
  return state_->open;
}

int
Portal::most_open () const
{
  std::lock_guard<std::mutex> lock (state_->mutex);
  return state_->most;
}

int
Portal::portal_rules () const
{
  std::lock_guard<std::mutex> lock (state_->mutex);
  int n = 0;
  for (const auto &[sender, rules] : state_->portal_rules)
    n += int (rules.size ());
  return n;
}

std::string
Portal::parent_window () const
{
  std::lock_guard<std::mutex> lock (state_->mutex);
  return state_->parent_window;
}

// picks is also the number of the next call, so after three calls first_call is 3 and call 3 gets
// the new script.
void
Portal::answer_from_now (Script script)
{
  std::lock_guard<std::mutex> lock (state_->mutex);
  state_->scripts = { script };
  state_->first_call = state_->picks;
}

// Ends the newest open request and leaves older ones open; with none open it does nothing.
void
Portal::respond (std::array<double, 3> colour)
{
  State *s = state_.get ();
  s->run ([s, colour] {
    if (!s->requests.empty ())
      s->end_request (s->requests.back ().path, colour_response (colour));
  });
}

void
Portal::fail_held_calls (const std::string &error_name)
{
  State *s = state_.get ();
  s->run ([s, &error_name] {
    std::vector<std::string> failed;
    for (Request &r : s->requests)
      if (r.held)
        {
          g_dbus_method_invocation_return_dbus_error (std::exchange (r.held, nullptr),
                                                      error_name.c_str (), "failed");
          failed.push_back (r.path);
        }
    for (const std::string &path : failed)
      s->end_request (path, nullptr);
  });
}

// The thread's loop runs on, so State::run still works; respond and fail_held_calls then find
// nothing to answer.
void
Portal::leave_bus ()
{
  State *s = state_.get ();
  s->run ([s] { leave (s); });
}

StuckBus::StuckBus (int held_at_most_ms)
{
  // The bus's daemon answers for its own name with its own process.
  GDBusConnection *bus = connect_to_session_bus ();
  GVariant *reply = nullptr;
  if (bus)
    reply = g_dbus_connection_call_sync (
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "GetConnectionUnixProcessID", g_variant_new ("(s)", "org.freedesktop.DBus"),
        G_VARIANT_TYPE ("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
  guint32 pid = 0;
  if (reply)
    {
      g_variant_get (reply, "(u)", &pid);
      g_variant_unref (reply);
    }
  if (bus)
    {
      g_dbus_connection_close_sync (bus, nullptr, nullptr);
      g_object_unref (bus);
    }
  // Only the test's own daemon is ever stopped.
  char *cmdline = nullptr;
  std::string path = "/proc/" + std::to_string (pid) + "/cmdline";
  bool daemon = pid > 1 && g_file_get_contents (path.c_str (), &cmdline, nullptr, nullptr)
                && g_str_has_suffix (cmdline, "dbus-daemon");
  g_free (cmdline);
  if (!daemon)
    std::abort ();
  daemon_ = int (pid);

  pid_t watchdog = fork ();
  if (watchdog == 0)
    {
      timespec wait{ held_at_most_ms / 1000, (held_at_most_ms % 1000) * 1000000L };
      while (nanosleep (&wait, &wait) != 0)
        ;
      kill (daemon_, SIGCONT);
      _exit (0);
    }
  watchdog_ = watchdog;
  kill (daemon_, SIGSTOP);
}

StuckBus::~StuckBus ()
{
  kill (daemon_, SIGCONT);
  if (watchdog_ > 0)
    {
      kill (watchdog_, SIGKILL);
      waitpid (watchdog_, nullptr, 0);
    }
}

} // namespace portal_double
