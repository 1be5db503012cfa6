// The desktop driver on KWin (scripts/with-kwin.sh): its windows through its scripting, fake
// input on its seat, its screenshots, and the colour picks the portal asks of it.
#include "kwin.h"

#include <atspi/atspi.h>
#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <json-glib/json-glib.h>
#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <set>
#include <unistd.h>

#include "display.h"
#include "fake-input-client-protocol.h"
#include "files.h"
#include "waiting.h"
#include "window_manager.h"

namespace kwin
{

namespace
{

using desktop::Window;

// Drives a KDE session over two channels: window queries and requests go to KWin as small scripts
// over D-Bus, pointer and key input through a Wayland fake input device. run_script writes a
// script file, has KWin load and run it, then pumps the driver's main context until the script
// calls back with JSON under a one-time token; the window functions build on it. Screenshots
// arrive through a pipe while the same context delivers the D-Bus reply. The shared bus and input
// connections open on first use, and PickWatch opens a bus connection of its own to count picks.
const char *const driver_interface = "io.github.huevane.TestDriver";
// The interface name must equal driver_interface, which run_script writes into the callDBus line,
// and the two strings must fit the "(&s&s)" in on_driver_call. GDBus checks a call against this
// description before the handler runs.
const char *const driver_xml = R"(
<node>
  <interface name="io.github.huevane.TestDriver">
    <method name="Result">
      <arg type="s" name="token" direction="in"/>
      <arg type="s" name="json" direction="in"/>
    </method>
  </interface>
</node>)";

// The test's own connection to the session bus, whose calls are answered in a main context of
// its own: KWin's scripts hand their results back to it with a call of theirs.
struct Driver
{
  GMainContext *context = nullptr;
  GDBusConnection *bus = nullptr;
  std::map<std::string, std::string> results;
};

void
on_driver_call (GDBusConnection *, const char *, const char *, const char *, const char *,
                GVariant *parameters, GDBusMethodInvocation *invocation, gpointer user_data)
{
  Driver *d = static_cast<Driver *> (user_data);
  const char *token = nullptr, *json = nullptr;
  g_variant_get (parameters, "(&s&s)", &token, &json);
  d->results[token] = json;
  g_dbus_method_invocation_return_value (invocation, nullptr);
}

const GDBusInterfaceVTable driver_vtable = { on_driver_call, nullptr, nullptr, { nullptr } };

// Built on the first call and kept. GDBus delivers an object's calls to the context that was
// thread-default when the object was registered, hence the push and pop. Without them the calls
// would go to the default context, which pump does not iterate, and run_script would time out.
Driver &
driver ()
{
  static Driver d = [] {
    Driver d;
    d.context = g_main_context_new ();
    g_main_context_push_thread_default (d.context);
    const char *address = g_getenv ("DBUS_SESSION_BUS_ADDRESS");
    if (address)
      d.bus = g_dbus_connection_new_for_address_sync (
          address,
          GDBusConnectionFlags (G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                                | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
          nullptr, nullptr, nullptr);
    // Without the bus nothing here can reach KWin.
    if (!d.bus)
      std::abort ();
    GDBusNodeInfo *info = g_dbus_node_info_new_for_xml (driver_xml, nullptr);
    g_dbus_connection_register_object (d.bus, "/Driver", info->interfaces[0], &driver_vtable, &d,
                                       nullptr, nullptr);
    g_dbus_node_info_unref (info);
    g_main_context_pop_thread_default (d.context);
    return d;
  }();
  return d;
}

void
pump ()
{
  while (g_main_context_iteration (driver ().context, FALSE))
    ;
}

// Blocks for at most ten seconds. A failure shows just as null; any other result is the caller's
// to unref. With reply_type set, a reply of another type is a failure too.
GVariant *
call_kwin (const char *path, const char *interface, const char *method, GVariant *args,
           const char *reply_type)
{
  return g_dbus_connection_call_sync (driver ().bus, "org.kde.KWin", path, interface, method, args,
                                      reply_type ? G_VARIANT_TYPE (reply_type) : nullptr,
                                      G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr);
}

// Runs a KWin script whose body returns a value, and gives back that value as JSON; "" if the
// script failed or never answered.
std::string
run_script (const std::string &body)
{
  // A fresh token for each run keeps an answer that comes after its run timed out from being taken
  // for a later run's.
  static int runs = 0;
  Driver &d = driver ();
  const std::string token = "run" + std::to_string (++runs);
  desk::TempDir dir;
  const std::string path = dir / (token + ".js");
  // The body sits in an inner function so that its return statement yields result. A body that
  // returns nothing sends null, since JSON.stringify gives no string for undefined. If the body
  // throws, callDBus is not reached and the wait below runs out.
  desk::write_file (path, "(function () {\n"
                          "  var result = (function () {\n"
                              + body
                              + "\n  }) ();\n"
                                "  callDBus ('"
                              + g_dbus_connection_get_unique_name (d.bus) + "', '/Driver', '"
                              + driver_interface + "', 'Result', '" + token
                              + "', JSON.stringify (result === undefined ? null : result));\n"
                                "}) ();\n");
  const std::string plugin = "huevane-test-" + std::to_string (getpid ()) + "-" + token;
  GVariant *loaded = call_kwin ("/Scripting", "org.kde.kwin.Scripting", "loadScript",
                                g_variant_new ("(ss)", path.c_str (), plugin.c_str ()), "(i)");
  if (!loaded)
    return "";
  int id = -1;
  g_variant_get (loaded, "(i)", &id);
  g_variant_unref (loaded);
  std::string result;
  if (id >= 0)
    {
      GVariant *ran = call_kwin (("/" + std::to_string (id)).c_str (), "org.kde.kwin.Script", "run",
                                 nullptr, nullptr);
      if (ran)
        g_variant_unref (ran);
      // The script's answer is a separate call to /Driver, which the blocking calls to KWin do not
      // dispatch; it stays queued until pump hands it to on_driver_call.
      desk::wait_until (
          [&] {
            pump ();
            return d.results.count (token) > 0;
          },
          10000, "KWin's answer to a script");
      if (d.results.count (token))
        {
          result = d.results[token];
          d.results.erase (token);
        }
    }
  GVariant *unloaded = call_kwin ("/Scripting", "org.kde.kwin.Scripting", "unloadScript",
                                  g_variant_new ("(s)", plugin.c_str ()), nullptr);
  if (unloaded)
    g_variant_unref (unloaded);
  return result;
}

// A JS string literal of an id the test got from KWin, of the characters such an id holds.
std::string
quoted (const std::string &text)
{
  // Other characters are dropped, so a quote or backslash cannot end the literal early: a'b
  // becomes 'ab'.
  std::string out = "'";
  for (char c : text)
    if (g_ascii_isalnum (c) || c == '{' || c == '}' || c == '-')
      out += c;
  return out + "'";
}

// Runs the statements with `w` bound to the window of this id; true if it was found.
bool
with_window (const Window &window, const std::string &statements)
{
  // The statements need no closing semicolon of their own. The answer is compared as JSON text, so
  // "false" for an id no longer listed and "" for a failed script both give false.
  return run_script ("var all = workspace.clientList ();\n"
                     "for (var i = 0; i < all.length; i++) {\n"
                     "  var w = all[i];\n"
                     "  if (w.internalId.toString () == "
                     + quoted (window.id) + ") { " + statements
                     + "; return true; }\n"
                       "}\n"
                       "return false;")
         == "true";
}

// A missing member, a null or a value that is not a string gives "". Other results point into the
// JSON tree and last no longer than it.
const char *
member_string (JsonObject *o, const char *name)
{
  JsonNode *n = json_object_get_member (o, name);
  if (!n || JSON_NODE_TYPE (n) != JSON_NODE_VALUE)
    return "";
  const char *s = json_node_get_string (n);
  return s ? s : "";
}

desk::Rect
rect_member (JsonObject *o, const char *name)
{
  JsonArray *a = json_object_get_array_member (o, name);
  if (!a || json_array_get_length (a) != 4)
    return {};
  return { int (json_array_get_double_element (a, 0)), int (json_array_get_double_element (a, 1)),
           int (json_array_get_double_element (a, 2)), int (json_array_get_double_element (a, 3)) };
}

// One fake input device for the whole test process: a button pressed on one device must be
// released on the same one.
struct FakeInput
{
  wl_display *display = nullptr;
  org_kde_kwin_fake_input *input = nullptr;
};

void
on_global (void *data, wl_registry *registry, uint32_t name, const char *interface,
           uint32_t version)
{
  FakeInput *f = static_cast<FakeInput *> (data);
  // Asking for a version above the advertised one is a protocol error, and 4 is the most used
  // here: an advertised 5 binds as 4, a 3 as 3.
  if (g_strcmp0 (interface, org_kde_kwin_fake_input_interface.name) == 0)
    f->input = static_cast<org_kde_kwin_fake_input *> (wl_registry_bind (
        registry, name, &org_kde_kwin_fake_input_interface, std::min (version, 4u)));
}

// Nothing to do, but the slot must be filled: libwayland aborts on an event whose listener is
// null.
void
on_global_remove (void *, wl_registry *, uint32_t)
{
}

const wl_registry_listener registry_listener = { on_global, on_global_remove };

// Connects once and keeps the device. The first roundtrip lets on_global run, so a null input
// after it means that KWin offers none; the second returns once the authentication has been
// handled, before input is sent.
FakeInput &
fake_input ()
{
  static FakeInput f = [] {
    FakeInput f;
    f.display = wl_display_connect (nullptr);
    // Without input no test here means anything.
    if (!f.display)
      std::abort ();
    wl_registry *registry = wl_display_get_registry (f.display);
    wl_registry_add_listener (registry, &registry_listener, &f);
    wl_display_roundtrip (f.display);
    if (!f.input)
      std::abort ();
    org_kde_kwin_fake_input_authenticate (f.input, "Huevane's tests", "drive the desktop");
    wl_display_roundtrip (f.display);
    return f;
  }();
  return f;
}

// Sends a button or a key and returns once KWin has handled it.
void
send (void (*request) (org_kde_kwin_fake_input *, uint32_t, uint32_t), uint32_t code,
      uint32_t state)
{
  FakeInput &f = fake_input ();
  request (f.input, code, state);
  // The compositor answers the roundtrip after the requests sent before it, so the change is in
  // effect for whatever the test does next.
  wl_display_roundtrip (f.display);
}

uint32_t
button_code (int button)
{
  return button == 1 ? BTN_LEFT : button == 2 ? BTN_MIDDLE : BTN_RIGHT;
}

// Reads the pipe to its end while the context answers; what came through it.
std::string
read_all (int fd, const std::function<bool ()> &replied)
{
  std::string bytes;
  // Non-blocking, so that an empty pipe returns control to the loop: the reply and the pixels may
  // come in either order, and neither may hold up the other.
  fcntl (fd, F_SETFL, fcntl (fd, F_GETFL) | O_NONBLOCK);
  bool open = true;
  desk::wait_until (
      [&] {
        pump ();
        char buffer[65536];
        ssize_t n = -1;
        // Once the pipe has ended, later polls skip read and leave n at -1, so the n == 0 test
        // below fires just for a poll that met the end.
        while (open && (n = read (fd, buffer, sizeof buffer)) != 0)
          {
            if (n < 0)
              {
                // EAGAIN and EINTR leave the pipe open for the next poll. Another error ends the
                // reading as the end of the file would, and capture then checks the size.
                if (errno != EAGAIN && errno != EINTR)
                  open = false;
                break;
              }
            bytes.append (buffer, size_t (n));
          }
        if (n == 0)
          open = false;
        return !open && replied ();
      },
      10000, "KWin's screenshot");
  return bytes;
}

// Keys by their X keysym names, as Linux input codes.
int
key_code (const std::string &name)
{
  static const std::map<std::string, int> codes = {
    { "Escape", KEY_ESC },
    { "space", KEY_SPACE },
    { "Return", KEY_ENTER },
    { "Tab", KEY_TAB },
    { "BackSpace", KEY_BACKSPACE },
    { "Left", KEY_LEFT },
    { "Right", KEY_RIGHT },
    { "Up", KEY_UP },
    { "Down", KEY_DOWN },
    { "Home", KEY_HOME },
    { "End", KEY_END },
    { "F4", KEY_F4 },
    { "Shift_L", KEY_LEFTSHIFT },
    { "Control_L", KEY_LEFTCTRL },
    { "Alt_L", KEY_LEFTALT },
  };
  auto code = codes.find (name);
  if (code == codes.end ())
    desk::give_up ("no key code for " + name);
  return code->second;
}

// The colour picks since the first use of the desktop, for picker_up.
PickWatch &
picks ()
{
  static PickWatch watch;
  return watch;
}

} // namespace

} // namespace kwin

namespace desktop
{

using namespace kwin;

const char *
name ()
{
  return "KWin";
}

std::string
unavailable ()
{
  std::string why = unavailable_from_script ();
  if (why.empty ())
    picks ();
  return why;
}

std::vector<Window>
windows ()
{
  picks ();
  std::vector<Window> found;
  std::string json = run_script (R"(
    var all = workspace.clientList ();
    var out = [];
    // An X11 window is one of KWin's XwaylandWindow, a Wayland one an XdgToplevelWindow. A
    // Wayland window's buffer is its client area; an X11 window's client is windowId, inside
    // KWin's frame window.
    for (var i = 0; i < all.length; i++) {
      var w = all[i];
      var f = w.frameGeometry, b = w.bufferGeometry;
      out.push ({ id: w.internalId.toString (), frame: [f.x, f.y, f.width, f.height],
                  buffer: [b.x, b.y, b.width, b.height], window_id: w.windowId || 0,
                  title: w.caption || '', app_id: w.desktopFileName || '',
                  x11: /X11|Xwayland/.test (String (w)), keep_above: w.keepAbove, active: w.active,
                  stacking: w.stackingOrder, pid: w.pid });
    }
    return out;)");
  JsonParser *parser = json_parser_new ();
  if (!json.empty () && json_parser_load_from_data (parser, json.c_str (), -1, nullptr)
      && JSON_NODE_HOLDS_ARRAY (json_parser_get_root (parser)))
    {
      JsonArray *a = json_node_get_array (json_parser_get_root (parser));
      for (guint i = 0; i < json_array_get_length (a); i++)
        {
          JsonObject *o = json_array_get_object_element (a, i);
          Window w;
          w.id = member_string (o, "id");
          w.frame = rect_member (o, "frame");
          w.title = member_string (o, "title");
          w.app_id = member_string (o, "app_id");
          w.x11 = json_object_get_boolean_member (o, "x11");
          w.keep_above = json_object_get_boolean_member (o, "keep_above");
          w.active = json_object_get_boolean_member (o, "active");
          w.stacking = int (json_object_get_int_member (o, "stacking"));
          w.pid = pid_t (json_object_get_int_member (o, "pid"));
          const desk::Xid window_id = desk::Xid (json_object_get_double_member (o, "window_id"));
          w.client = w.x11 && window_id ? desk::client_rect (window_id) : rect_member (o, "buffer");
          found.push_back (w);
        }
    }
  g_object_unref (parser);
  return found;
}

// Places the frame's top left corner. The size is read in the same script rather than from
// w.frame, which may be out of date. A window that has gone is passed over silently.
void
move_window (const Window &w, int x, int y)
{
  with_window (w, "w.frameGeometry = { x: " + std::to_string (x) + ", y: " + std::to_string (y)
                      + ", width: w.frameGeometry.width, height: w.frameGeometry.height }");
}

void
activate (const Window &w)
{
  with_window (w, "workspace.activeClient = w");
}

void
close_window (const Window &w)
{
  with_window (w, "w.closeWindow ()");
}

void
move_pointer (int x, int y)
{
  FakeInput &f = fake_input ();
  org_kde_kwin_fake_input_pointer_motion_absolute (f.input, wl_fixed_from_int (x),
                                                   wl_fixed_from_int (y));
  wl_display_roundtrip (f.display);
}

void
press_button (int button)
{
  send (org_kde_kwin_fake_input_button, button_code (button), WL_POINTER_BUTTON_STATE_PRESSED);
}

void
release_button (int button)
{
  send (org_kde_kwin_fake_input_button, button_code (button), WL_POINTER_BUTTON_STATE_RELEASED);
}

int
key (const std::string &name, std::initializer_list<const char *> held)
{
  std::vector<uint32_t> codes;
  for (const char *m : held)
    codes.push_back (uint32_t (key_code (m)));
  codes.push_back (uint32_t (key_code (name)));
  for (uint32_t code : codes)
    send (org_kde_kwin_fake_input_keyboard_key, code, WL_KEYBOARD_KEY_STATE_PRESSED);
  for (auto code = codes.rbegin (); code != codes.rend (); ++code)
    send (org_kde_kwin_fake_input_keyboard_key, *code, WL_KEYBOARD_KEY_STATE_RELEASED);
  return 2 * int (codes.size ());
}

bool
picker_up ()
{
  return picks ().up ();
}

// Takes the whole workspace and cuts the area out afterwards. The call is asynchronous because the
// pipe has to be drained meanwhile: an image outgrows a pipe's buffer, and a writer that blocks on
// it might not get to its reply.
desk::Image
capture (desk::Rect area)
{
  desk::Image image;
  int fds[2];
  if (pipe2 (fds, O_CLOEXEC) != 0)
    return image;
  GUnixFDList *fd_list = g_unix_fd_list_new_from_array (&fds[1], 1); // takes the write end
  GVariantBuilder options;
  g_variant_builder_init (&options, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add (&options, "{sv}", "include-cursor", g_variant_new_boolean (FALSE));
  g_variant_builder_add (&options, "{sv}", "native-resolution", g_variant_new_boolean (TRUE));
  GVariant *reply = nullptr;
  bool replied = false;
  struct Answer
  {
    GVariant **reply;
    bool *replied;
  } answer{ &reply, &replied };
  // GDBus runs the callback in the context that is thread-default when the call is made, and
  // read_all pumps this one.
  g_main_context_push_thread_default (driver ().context);
  // The final 0 among the arguments is a handle: the write end's index in fd_list, not a
  // descriptor number.
  g_dbus_connection_call_with_unix_fd_list (
      driver ().bus, "org.kde.KWin", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2",
      "CaptureWorkspace", g_variant_new ("(@a{sv}h)", g_variant_builder_end (&options), 0),
      G_VARIANT_TYPE ("(a{sv})"), G_DBUS_CALL_FLAGS_NONE, 10000, fd_list, nullptr,
      [] (GObject *source, GAsyncResult *result, gpointer data) {
        Answer *a = static_cast<Answer *> (data);
        *a->reply = g_dbus_connection_call_with_unix_fd_list_finish (G_DBUS_CONNECTION (source),
                                                                     nullptr, result, nullptr);
        *a->replied = true;
      },
      &answer);
  g_main_context_pop_thread_default (driver ().context);
  // Gives up this process's hold on the write end. While it stayed open, read would not report the
  // end of the pipe and read_all would wait to its limit.
  g_object_unref (fd_list);
  std::string bytes = read_all (fds[0], [&] { return replied; });
  close (fds[0]);
  if (!replied)
    {
      // The answer may still come; it must not land in this frame's variables.
      desk::wait_until ([&] {
        pump ();
        return replied;
      });
    }
  if (!reply)
    return image;
  GVariant *results = g_variant_get_child_value (reply, 0);
  guint32 width = 0, height = 0, stride = 0, format = 0;
  g_variant_lookup (results, "width", "u", &width);
  g_variant_lookup (results, "height", "u", &height);
  g_variant_lookup (results, "stride", "u", &stride);
  g_variant_lookup (results, "format", "u", &format);
  g_variant_unref (results);
  g_variant_unref (reply);
  // QImage's formats: 4 to 6 keep each pixel as a 32-bit ARGB word (bytes B, G, R, A here),
  // 16 to 18 as the bytes R, G, B, A.
  const bool bgra = format >= 4 && format <= 6, rgba = format >= 16 && format <= 18;
  // A 1920 by 1080 image with a stride of 7680 needs 8294400 bytes. With fewer the pixels were cut
  // short, and the loop below would read past the buffer.
  if ((!bgra && !rgba) || bytes.size () < size_t (stride) * height)
    return image;
  // An area from x = -3 with width 6 becomes columns 0 to 2. One wholly off the screen gets a
  // width or height of 0 and no pixels.
  int x0 = std::max (area.x, 0), y0 = std::max (area.y, 0);
  int x1 = std::min (area.x + area.width, int (width));
  int y1 = std::min (area.y + area.height, int (height));
  image.area = { x0, y0, std::max (x1 - x0, 0), std::max (y1 - y0, 0) };
  for (int y = y0; y < y1; y++)
    for (int x = x0; x < x1; x++)
      {
        // Rows lie stride bytes apart, which may exceed width * 4. With a stride of 7680 the pixel
        // at x = 5, y = 2 starts at byte 15380; as B, G, R the bytes 0, 171, 255 give Rgb 255,
        // 171, 0.
        const unsigned char *p
            = reinterpret_cast<const unsigned char *> (bytes.data ()) + size_t (y) * stride + x * 4;
        image.pixels.push_back (bgra ? Rgb{ p[2], p[1], p[0] } : Rgb{ p[0], p[1], p[2] });
      }
  return image;
}

} // namespace desktop

namespace kwin
{

// Shared by the test's thread and GDBus's worker thread, which runs the filter. The counts are
// atomic so that they can be read without the mutex, which guards the set.
struct PickWatch::State
{
  GDBusConnection *monitor = nullptr;
  guint filter = 0;
  std::mutex mutex;
  std::set<std::pair<std::string, guint32>> calls; // sender and serial of each pick
  std::atomic<int> started{ 0 }, ended{ 0 };
};

namespace
{

std::string
text_or_empty (const char *text)
{
  return text ? text : "";
}

// Pairs picks with their replies. A call from :1.42 with serial 7 is stored as that pair; the
// return or error sent to :1.42 with reply serial 7 removes it and counts as an end. Replies to
// other calls find no entry.
GDBusMessage *
on_monitored (GDBusConnection *bus, GDBusMessage *message, gboolean incoming, gpointer user_data)
{
  // The monitor's own call, and what the bus sends to the monitor itself (the answer that makes
  // it one), go on as usual; the rest is others' traffic, which a monitor must never answer.
  if (!incoming
      || g_strcmp0 (g_dbus_message_get_destination (message),
                    g_dbus_connection_get_unique_name (bus))
             == 0)
    return message;
  PickWatch::State *s = static_cast<PickWatch::State *> (user_data);
  GDBusMessageType type = g_dbus_message_get_message_type (message);
  std::lock_guard<std::mutex> lock (s->mutex);
  if (type == G_DBUS_MESSAGE_TYPE_METHOD_CALL
      && g_strcmp0 (g_dbus_message_get_interface (message), "org.kde.kwin.ColorPicker") == 0
      && g_strcmp0 (g_dbus_message_get_member (message), "pick") == 0)
    {
      s->calls.insert ({ text_or_empty (g_dbus_message_get_sender (message)),
                         g_dbus_message_get_serial (message) });
      s->started++;
    }
  else if (type == G_DBUS_MESSAGE_TYPE_METHOD_RETURN || type == G_DBUS_MESSAGE_TYPE_ERROR)
    {
      auto call = s->calls.find ({ text_or_empty (g_dbus_message_get_destination (message)),
                                   g_dbus_message_get_reply_serial (message) });
      if (call != s->calls.end ())
        {
          s->calls.erase (call);
          s->ended++;
        }
    }
  g_object_unref (message);
  return nullptr;
}

} // namespace

// Needs its own connection, because one that has become a monitor can no longer make calls. The
// filter goes on before the blocking BecomeMonitor, so a pick made after construction is seen. If
// the bus cannot be reached or refuses, the counts stay at 0.
PickWatch::PickWatch () : state (new State)
{
  const char *address = g_getenv ("DBUS_SESSION_BUS_ADDRESS");
  state->monitor = address ? g_dbus_connection_new_for_address_sync (
                       address,
                       GDBusConnectionFlags (G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                                             | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                       nullptr, nullptr, nullptr)
                           : nullptr;
  if (!state->monitor)
    return;
  state->filter = g_dbus_connection_add_filter (state->monitor, on_monitored, state, nullptr);
  // Replies carry no interface or member to match on, so the rules admit the bus's returns and
  // errors at large, and on_monitored sorts them by serial.
  const char *rules[] = { "type='method_call',interface='org.kde.kwin.ColorPicker',member='pick'",
                          "type='method_return'", "type='error'", nullptr };
  GVariant *became = g_dbus_connection_call_sync (
      state->monitor, "org.freedesktop.DBus", "/org/freedesktop/DBus",
      "org.freedesktop.DBus.Monitoring", "BecomeMonitor", g_variant_new ("(^asu)", rules, 0u),
      nullptr, G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr);
  if (became)
    g_variant_unref (became);
}

PickWatch::~PickWatch ()
{
  if (state->monitor)
    {
      // Closed first, so that no message is being filtered as the state goes.
      g_dbus_connection_close_sync (state->monitor, nullptr, nullptr);
      g_dbus_connection_remove_filter (state->monitor, state->filter);
      g_object_unref (state->monitor);
    }
  delete state;
}

int
PickWatch::started () const
{
  return state->started;
}

int
PickWatch::ended () const
{
  return state->ended;
}

bool
PickWatch::up () const
{
  if (started () <= ended ())
    return false;
  // KWin handles its bus calls in order: once it answers this one, it has handled the pick.
  GVariant *desktop = call_kwin ("/KWin", "org.kde.KWin", "currentDesktop", nullptr, "(i)");
  if (desktop)
    g_variant_unref (desktop);
  return started () > ended ();
}

} // namespace kwin
