// A GNOME Shell desktop acted on from outside, through the shell's own D-Bus interfaces.
#include "gnome_shell.h"

#include <X11/Xlib.h>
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
      "return { id: String (w.get_id ()), pid: w.get_pid (), title: w.get_title () || '',"
      "  wm_class: w.get_wm_class () || '', app_id: w.get_gtk_application_id () || '',"
      "  x11: w.get_client_type () === imports.gi.Meta.WindowClientType.X11,"
      "  above: w.is_above (), focused: w.has_focus (),"
      "  drawn: !!w.get_compositor_private () && w.get_compositor_private ().visible"
      "    && !w.minimized && w.showing_on_its_workspace (),"
      "  frame: [r.x, r.y, r.width, r.height], surface: [b.x, b.y, b.width, b.height] };";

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
  // One script fetches all windows with their fields, so the list is a single snapshot of the
  // shell rather than one query per window.
  std::string json = must_eval (std::string ("global.display.sort_windows_by_stacking ("
                                             "  global.display.list_all_windows ()).map (w => { ")
                                + window_fields + " })");
  std::vector<Listed> found;
  JsonParser *parser = json_parser_new ();
  JsonNode *root = parse (json, parser);
  // A value that is not an array leaves `a` null, and the loop then yields an empty list.
  JsonArray *a = root && JSON_NODE_HOLDS_ARRAY (root) ? json_node_get_array (root) : nullptr;
  for (guint i = 0; a && i < json_array_get_length (a); i++)
    {
      JsonObject *o = json_array_get_object_element (a, i);
      Listed l;
      Window &w = l.window;
      // The id travels as a decimal string, the same form find_window compares with, so an id read
      // here finds its window again in a later script.
      w.id = std::strtoull (json_object_get_string_member (o, "id"), nullptr, 10);
      w.pid = pid_t (json_object_get_int_member (o, "pid"));
      w.title = json_object_get_string_member (o, "title");
      w.wm_class = json_object_get_string_member (o, "wm_class");
      w.gtk_application_id = json_object_get_string_member (o, "app_id");
      w.x11 = json_object_get_boolean_member (o, "x11");
      w.above = json_object_get_boolean_member (o, "above");
      w.focused = json_object_get_boolean_member (o, "focused");
      // The script sorted the windows bottom first, so the index is the place in the stack: of
      // three windows the top one gets 2.
      w.stacking = int (i);
      w.frame = rect_of (o, "frame");
      w.surface = rect_of (o, "surface");
      l.drawn = json_object_get_boolean_member (o, "drawn");
      found.push_back (l);
    }
  // Frees the whole JSON tree; the strings were already copied into the Window records.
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
find_window (std::uint64_t id)
{
  return "global.display.list_all_windows ().find (w => String (w.get_id ()) === '"
         + std::to_string (id) + "')";
}

} // namespace

std::string
unavailable ()
{
  // The checks run from the outside in, so the first reason found is the one reported: what the
  // environment variable says, then no bus, then no answer from the shell, then a shell that
  // answers but refuses Eval.
  if (const char *why = g_getenv ("HUEVANE_DESKTOP_UNAVAILABLE"))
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
  // The reply's flag tells a refusal from a success. The script is just "true", so a false flag
  // cannot come from the script throwing.
  gboolean ok = FALSE;
  g_variant_get (reply, "(b&s)", &ok, nullptr);
  g_variant_unref (reply);
  return ok ? "" : "the shell runs without --unsafe-mode, so it refuses Eval";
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

void
click_at (int x, int y, int hold_ms)
{
  move_pointer (x, y);
  // The pointer's arrival is handled before the press, as with a hand that moves, then clicks.
  desk::run_for (30);
  press_button (1);
  desk::run_for (hold_ms);
  release_button (1);
}

void
key (const std::string &name)
{
  // Press and release share this beginning and differ only in the key state. The name completes a
  // Clutter constant: "Escape" gives KEY_Escape.
  const std::string send = device ("Keyboard")
                           + ".notify_keyval (imports.gi.GLib."
                             "get_monotonic_time (), imports.gi.Clutter.KEY_"
                           + name + ", imports.gi.Clutter.KeyState.";
  must_eval (send + "PRESSED); true");
  desk::run_for (40);
  must_eval (send + "RELEASED); true");
}

std::vector<Window>
windows ()
{
  std::vector<Window> all;
  for (const Listed &l : listed_windows ())
    all.push_back (l.window);
  return all;
}

std::optional<Window>
wait_for_window (pid_t pid, int timeout_ms)
{
  return wait_for ([&] (const Window &w) { return w.pid == pid; }, timeout_ms);
}

std::optional<Window>
wait_for_window_titled (const std::string &title, int timeout_ms)
{
  return wait_for ([&] (const Window &w) { return w.title == title; }, timeout_ms);
}

std::optional<Window>
window (std::uint64_t id)
{
  for (const Listed &l : listed_windows ())
    if (l.window.id == id)
      return l.window;
  return std::nullopt;
}

void
activate (std::uint64_t id)
{
  // If the window has gone, find gives undefined, the script throws and must_eval ends the test
  // program; move behaves the same. Use window first where a window may have closed.
  must_eval (find_window (id) + ".activate (global.get_current_time ()); true");
}

void
move (std::uint64_t id, int x, int y)
{
  // The first argument marks the move as a user's operation. The coordinates are those of the
  // frame, not of the surface with its shadows.
  must_eval (find_window (id) + ".move_frame (true, " + std::to_string (x) + ", "
             + std::to_string (y) + "); true");
}

desk::Rect
on_screen (const Window &w, const desk::Accessible &control)
{
  // Xwayland's root window is the shell's whole screen, so an X11 client's screen
  // coordinates hold.
  if (w.x11)
    return control.extents ();
  // The offset is the surface's corner, not the frame's, because the client measures from its
  // surface, shadows included. A surface at (74, 60) with a control at (20, 30) gives (94, 90).
  desk::Rect r = control.extents_in_window ();
  return { w.surface.x + r.x, w.surface.y + r.y, r.width, r.height };
}

void
click (const Window &w, const desk::Accessible &control, int hold_ms)
{
  desk::Rect r = on_screen (w, control);
  click_at (r.x + r.width / 2, r.y + r.height / 2, hold_ms);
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

bool
picker_showing ()
{
  // The picker is recognised by the type name of a direct child of the shell's UI group, so a
  // shell that names the type differently would read as not showing it.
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

std::optional<Rgb>
pixel_at (int x, int y)
{
  desk::Image image = capture ({ x, y, 1, 1 });
  if (image.pixels.empty ())
    return std::nullopt;
  return image.pixels[0];
}

ColourWindow::ColourWindow (desk::Rect where_, Rgb colour)
    : where (where_), window_ (where_, colour, false, true)
{
  static int made = 0;
  // The count keeps titles apart within a process and the pid keeps them apart between processes,
  // since the wait below finds the window by its title alone.
  title = "colour " + std::to_string (++made) + " of " + std::to_string (getpid ());
  XStoreName (desk::display (), window_.id, title.c_str ());
  desk::sync ();
  std::optional<Window> managed = wait_for_window_titled (title);
  if (!managed)
    desk::give_up ("the shell never showed " + title);
  shell_id = managed->id;
  // The move needs the shell's own id, so it comes after the shell has listed the window; the
  // pixel is read only after that, at the final place.
  move (shell_id, where.x, where.y);
  // Its bottom right corner, which the tests leave uncovered. The shell's compositing may
  // round a channel down by one (200 shows as 199), and the screen's is the colour shown.
  const int x = where.x + where.width - 3, y = where.y + where.height - 3;
  // For 200 this accepts 199, 200 and 201.
  auto near = [] (int a, int b) { return a - b <= 1 && b - a <= 1; };
  if (!desk::wait_until ([&] {
        std::optional<Rgb> p = pixel_at (x, y);
        if (p && near (p->r, colour.r) && near (p->g, colour.g) && near (p->b, colour.b))
          shown = *p;
        // `shown` starts at -1 in each channel, which no captured pixel has, so this is true only
        // once a close enough reading has been stored. A failed capture is empty and never equal.
        return p == shown;
      }))
    {
      // Read again after the wait has failed, so the message gives what the screen and the shell
      // report at that point.
      std::optional<Rgb> p = pixel_at (x, y);
      std::optional<Window> w = window (shell_id);
      desk::give_up (
          title + " never showed its colour at " + std::to_string (x) + "," + std::to_string (y)
          + ": the screen shows "
          + (p ? std::to_string (p->r) + "," + std::to_string (p->g) + "," + std::to_string (p->b)
               : "nothing")
          + ", the window's frame is at "
          + (w ? std::to_string (w->frame.x) + "," + std::to_string (w->frame.y) + " "
                     + std::to_string (w->frame.width) + "x" + std::to_string (w->frame.height)
               : "no place"));
    }
}

ColourWindow::~ColourWindow () = default;

} // namespace gnome_shell
