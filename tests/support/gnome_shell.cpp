// The desktop driver on GNOME Shell (scripts/with-gnome.sh), through the shell's own D-Bus
// interfaces: pointer and keys through a virtual device of its seat, windows as the shell sees
// them, its captures and its colour picker.
#include "gnome_shell.h"

#include <atspi/atspi.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>
#include <json-glib/json-glib.h>

#include <cstdlib>

#include "display.h"
#include "files.h"
#include "waiting.h"

namespace gnome_shell
{

namespace
{

using desktop::Window;

// The connection is fetched on the first call and its reference is never dropped, so later calls
// reuse it. A missing bus ends the test program here, which is why unavailable looks for the bus
// itself before it goes through call_shell.
GDBusConnection *
session_bus ()
{
  static GDBusConnection *bus = [] {
    GDBusConnection *b = g_bus_get_sync (G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!b)
      desk::give_up ("no session bus");
    return b;
  }();
  return bus;
}

// A call to the shell; its reply, or none with the error kept in `error` when given.
GVariant *
call_shell (const char *name, const char *path, const char *interface, const char *method,
            GVariant *args, const char *reply_type, std::string *error = nullptr)
{
  // The call blocks for at most 20 seconds. A reply whose type is not reply_type counts as an
  // error too, so callers can unpack a non-null reply without checking its shape; they own it and
  // must unref it.
  GError *e = nullptr;
  GVariant *reply = g_dbus_connection_call_sync (session_bus (), name, path, interface, method,
                                                 args, G_VARIANT_TYPE (reply_type),
                                                 G_DBUS_CALL_FLAGS_NONE, 20000, nullptr, &e);
  if (e)
    {
      // The message is copied out before the error is freed. A caller that passed no string, as
      // capture does, learns of the failure only from the null reply.
      if (error)
        *error = e->message;
      g_error_free (e);
    }
  return reply;
}

// The value of a script that must succeed; the test program ends if it did not.
std::string
must_eval (const std::string &script)
{
  // Most scripts passed here end in "true", so that their value is plain JSON whatever the call
  // before it returned. The value comes back as JSON text: a boolean is compared with "true", a
  // list goes through parse.
  std::optional<std::string> value = eval (script);
  if (!value)
    desk::give_up ("the shell failed to run: " + script);
  return *value;
}

// The shell's seat and a virtual device of it, made once; "pointer" or "keyboard".
std::string
device (const char *kind)
{
  // The devices are stored on the shell's `global` object because a script's own constants are
  // gone once its Eval returns. `kind` is the capitalised ending of that property: "Pointer" gives
  // global._huevanePointer.
  static bool made = false;
  if (!made)
    {
      must_eval ("const C = imports.gi.Clutter;"
                 "const seat = C.get_default_backend ().get_default_seat ();"
                 "global._huevanePointer = seat.create_virtual_device ("
                 "  C.InputDeviceType.POINTER_DEVICE);"
                 "global._huevaneKeyboard = seat.create_virtual_device ("
                 "  C.InputDeviceType.KEYBOARD_DEVICE); true");
      // Set only after the script has succeeded; from then on a call only builds the expression's
      // text and does not go to the shell.
      made = true;
    }
  return std::string ("global._huevane") + kind;
}

void
notify_button (int button, bool pressed)
{
  must_eval (device ("Pointer") + ".notify_button (imports.gi.GLib.get_monotonic_time (), "
             + std::to_string (button) + ", imports.gi.Clutter.ButtonState."
             + (pressed ? "PRESSED" : "RELEASED") + "); true");
}

// The returned node belongs to the parser, so the parser must stay alive while the node or
// anything below it is read. Text that does not parse gives null.
JsonNode *
parse (const std::string &json, JsonParser *parser)
{
  if (!json_parser_load_from_data (parser, json.c_str (), -1, nullptr))
    return nullptr;
  return json_parser_get_root (parser);
}

// The fields of a window, as the script below lists them.
const char *const window_fields
    = "const r = w.get_frame_rect (), b = w.get_buffer_rect ();"
      "const x11 = w.get_client_type () === imports.gi.Meta.WindowClientType.X11;"
      // An X11 client sits inside the frame the shell draws; a Wayland client counts from its
      // whole surface, the shadows it draws itself included.
      "const c = x11 ? w.frame_rect_to_client_rect (r) : b;"
      "return { id: String (w.get_id ()), pid: w.get_pid (), title: w.get_title () || '',"
      "  app_id: w.get_gtk_application_id () || '', x11: x11,"
      "  above: w.is_above (), focused: w.has_focus (),"
      "  drawn: !!w.get_compositor_private () && w.get_compositor_private ().visible"
      "    && !w.minimized && w.showing_on_its_workspace (),"
      "  frame: [r.x, r.y, r.width, r.height], client: [c.x, c.y, c.width, c.height] };";

desk::Rect
rect_of (JsonObject *o, const char *member)
{
  // The script writes a rectangle as [x, y, width, height]; a list of any other length gives a
  // default Rect rather than a partly filled one.
  JsonArray *a = json_object_get_array_member (o, member);
  if (!a || json_array_get_length (a) != 4)
    return {};
  return { int (json_array_get_int_element (a, 0)), int (json_array_get_int_element (a, 1)),
           int (json_array_get_int_element (a, 2)), int (json_array_get_int_element (a, 3)) };
}

// `drawn` stays out of the public Window: wait_for needs it to decide when a window counts as
// shown, while windows and window return entries whether drawn or not.
struct Listed
{
  Window window;
  bool drawn = false;
};

std::vector<Listed>
listed_windows ()
{
  std::string json = must_eval (std::string ("global.display.sort_windows_by_stacking ("
                                             "  global.display.list_all_windows ()).map (w => { ")
                                + window_fields + " })");
  std::vector<Listed> found;
  JsonParser *parser = json_parser_new ();
  JsonNode *root = parse (json, parser);
  JsonArray *a = root && JSON_NODE_HOLDS_ARRAY (root) ? json_node_get_array (root) : nullptr;
  for (guint i = 0; a && i < json_array_get_length (a); i++)
    {
      JsonObject *o = json_array_get_object_element (a, i);
      Listed l;
      Window &w = l.window;
      w.id = json_object_get_string_member (o, "id");
      w.pid = pid_t (json_object_get_int_member (o, "pid"));
      w.title = json_object_get_string_member (o, "title");
      w.app_id = json_object_get_string_member (o, "app_id");
      w.x11 = json_object_get_boolean_member (o, "x11");
      w.keep_above = json_object_get_boolean_member (o, "above");
      w.active = json_object_get_boolean_member (o, "focused");
      w.stacking = int (i);
      w.frame = rect_of (o, "frame");
      w.client = rect_of (o, "client");
      l.drawn = json_object_get_boolean_member (o, "drawn");
      found.push_back (l);
    }
  g_object_unref (parser);
  return found;
}

template <typename Match>
std::optional<Window>
wait_for (Match match, int timeout_ms)
{
  // Each look takes a fresh list and copies the lowest window in the stack that matches, is drawn
  // and has a frame with some width. When the time runs out nothing was stored, so the result is
  // empty.
  std::optional<Window> found;
  desk::wait_until (
      [&] {
        for (const Listed &l : listed_windows ())
          if (match (l.window) && l.drawn && l.window.frame.width > 0)
            {
              found = l.window;
              return true;
            }
        return false;
      },
      timeout_ms);
  return found;
}

// A script's expression for the window with this id.
std::string
find_window (const std::string &id)
{
  std::string digits;
  for (char c : id)
    if (g_ascii_isdigit (c))
      digits += c;
  return "global.display.list_all_windows ().find (w => String (w.get_id ()) === '" + digits + "')";
}

} // namespace

std::optional<Window>
wait_for_window_titled (const std::string &title, int timeout_ms)
{
  return wait_for ([&] (const Window &w) { return w.title == title; }, timeout_ms);
}

std::optional<std::string>
eval (const std::string &script)
{
  std::string error;
  GVariant *reply = call_shell ("org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell", "Eval",
                                g_variant_new ("(s)", script.c_str ()), "(bs)", &error);
  // No reply at all is fatal, while a reply with a false flag becomes an empty optional, which the
  // caller may handle or, through must_eval, treat as fatal.
  if (!reply)
    desk::give_up ("the shell did not answer: " + error);
  gboolean ok = FALSE;
  const char *value = nullptr;
  // "&s" lends a pointer into the reply instead of copying, so the string is copied into `result`
  // before the reply is released.
  g_variant_get (reply, "(b&s)", &ok, &value);
  std::optional<std::string> result;
  if (ok)
    result = value;
  g_variant_unref (reply);
  return result;
}

bool
xwayland_running ()
{
  const char *auth = g_getenv ("XAUTHORITY");
  if (!auth)
    return false;
  // Only the directories named by digits alone are processes.
  for (const std::string &entry : desk::list_directory ("/proc"))
    {
      if (entry.find_first_not_of ("0123456789") != std::string::npos)
        continue;
      // The command line's arguments, each ended by a NUL.
      const std::string args = desk::read_file ("/proc/" + entry + "/cmdline");
      // The closing NUL makes the path match as a whole argument: with /tmp/a as XAUTHORITY, a
      // server started with /tmp/ab is not taken for this one.
      if (args.rfind ("/usr/bin/Xwayland", 0) == 0
          && args.find (std::string ("-auth") + '\0' + auth + '\0') != std::string::npos)
        return true;
    }
  return false;
}

} // namespace gnome_shell

namespace desktop
{

using namespace gnome_shell;

const char *
name ()
{
  return "GNOME Shell";
}

std::string
unavailable ()
{
  if (std::string why = unavailable_from_script (); !why.empty ())
    return why;
  GDBusConnection *bus = g_bus_get_sync (G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus)
    return "there is no session bus";
  g_object_unref (bus);
  std::string error;
  GVariant *reply = call_shell ("org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell", "Eval",
                                g_variant_new ("(s)", "true"), "(bs)", &error);
  if (!reply)
    return "the session bus has no shell: " + error;
  gboolean ok = FALSE;
  g_variant_get (reply, "(b&s)", &ok, nullptr);
  g_variant_unref (reply);
  return ok ? "" : "the shell runs without --unsafe-mode, so it refuses Eval";
}

void
move_pointer (int x, int y)
{
  must_eval (device ("Pointer") + ".notify_absolute_motion (imports.gi.GLib.get_monotonic_time (), "
             + std::to_string (x) + ", " + std::to_string (y) + "); true");
}

void
press_button (int button)
{
  notify_button (button, true);
}

void
release_button (int button)
{
  notify_button (button, false);
}

int
key (const std::string &name, std::initializer_list<const char *> held)
{
  std::vector<std::string> names (held.begin (), held.end ());
  names.push_back (name);
  auto send = [] (const std::string &keyval, const char *state) {
    must_eval (device ("Keyboard")
               + ".notify_keyval (imports.gi.GLib.get_monotonic_time (), imports.gi.Clutter.KEY_"
               + keyval + ", imports.gi.Clutter.KeyState." + state + "); true");
  };
  for (const std::string &n : names)
    send (n, "PRESSED");
  desk::run_for (40);
  for (auto n = names.rbegin (); n != names.rend (); ++n)
    send (*n, "RELEASED");
  return 2 * int (names.size ());
}

// Only the windows the shell has drawn a first frame of.
std::vector<Window>
windows ()
{
  std::vector<Window> all;
  for (const Listed &l : listed_windows ())
    if (l.drawn)
      all.push_back (l.window);
  return all;
}

void
activate (const Window &w)
{
  must_eval (find_window (w.id) + ".activate (global.get_current_time ()); true");
}

void
move_window (const Window &w, int x, int y)
{
  must_eval (find_window (w.id) + ".move_frame (true, " + std::to_string (x) + ", "
             + std::to_string (y) + "); true");
}

void
close_window (const Window &w)
{
  must_eval (find_window (w.id) + ".delete (global.get_current_time ()); true");
}

bool
picker_up ()
{
  return must_eval ("Main.uiGroup.get_children ().some ("
                    "  c => c.constructor.$gtype.name.includes ('PickPixel'))")
         == "true";
}

desk::Image
capture (desk::Rect area)
{
  desk::Image image;
  // The shell writes the picture to a file in this directory, which must exist until the file has
  // been loaded below.
  desk::TempDir dir;
  const std::string file = dir / "capture.png";
  GVariant *reply = call_shell (
      "org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot", "org.gnome.Shell.Screenshot",
      "ScreenshotArea",
      g_variant_new ("(iiiibs)", area.x, area.y, area.width, area.height, FALSE, file.c_str ()),
      "(bs)");
  gboolean ok = FALSE;
  if (reply)
    {
      g_variant_get (reply, "(b&s)", &ok, nullptr);
      g_variant_unref (reply);
    }
  GdkPixbuf *pixbuf = ok ? gdk_pixbuf_new_from_file (file.c_str (), nullptr) : nullptr;
  if (!pixbuf)
    return image;
  const int w = gdk_pixbuf_get_width (pixbuf), h = gdk_pixbuf_get_height (pixbuf);
  const int stride = gdk_pixbuf_get_rowstride (pixbuf), n = gdk_pixbuf_get_n_channels (pixbuf);
  const guchar *bytes = gdk_pixbuf_read_pixels (pixbuf);
  // The size comes from the picture the shell wrote, not from the request, so it agrees with the
  // number of pixels stored.
  image.area = { area.x, area.y, w, h };
  for (int j = 0; j < h; j++)
    for (int i = 0; i < w; i++)
      {
        // Rows may be padded, so they are stepped by the stride, not by w * n. With a stride of 16
        // and 3 channels, pixel (2, 1) starts at byte 16 + 6 = 22. A fourth channel, alpha, is
        // skipped.
        const guchar *p = bytes + j * stride + i * n;
        image.pixels.push_back ({ p[0], p[1], p[2] });
      }
  g_object_unref (pixbuf);
  return image;
}

} // namespace desktop
