// The desktop driver on sway (scripts/with-wayland.sh): the compositor's view of its windows
// (swaymsg), a virtual pointer and keyboard on its seat, the screen read back with grim.
#include "desktop.h"

#include <glib.h>
#include <json-glib/json-glib.h>
#include <wayland-client.h>

#include "display.h"
#include "files.h"
#include "processes.h"
#include "waiting.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <vector>

namespace desktop
{

namespace
{

// Drives a sway session from outside by three routes: swaymsg for the window tree, the output's
// size and closing windows, a Wayland connection for the virtual pointer, and grim for pixels.
// Windows are found by process id in the JSON tree, which wait_for_window polls until one has a
// size. The pointer and the output's size are fetched on first use and then kept. Moves and button
// changes each end with a round trip, so the compositor has handled one before the next is sent.
const char *
member_string (JsonObject *o, const char *name)
{
  JsonNode *n = json_object_get_member (o, name);
  // sway gives a JSON null where a field does not apply, such as app_id for an X11 window; null
  // and absent members both read as an empty string.
  if (!n || JSON_NODE_TYPE (n) != JSON_NODE_VALUE)
    return "";
  const char *s = json_node_get_string (n);
  return s ? s : "";
}

desk::Rect
rect_member (JsonObject *o, const char *name)
{
  JsonNode *n = json_object_get_member (o, name);
  if (!n || !JSON_NODE_HOLDS_OBJECT (n))
    return {};
  JsonObject *r = json_node_get_object (n);
  return { int (json_object_get_int_member (r, "x")), int (json_object_get_int_member (r, "y")),
           int (json_object_get_int_member (r, "width")),
           int (json_object_get_int_member (r, "height")) };
}

// The windows in the tree under the node, the order sway draws them in.
void
collect_windows (JsonNode *node, std::vector<Window> &found)
{
  if (!node || JSON_NODE_TYPE (node) != JSON_NODE_OBJECT)
    return;
  JsonObject *o = json_node_get_object (node);
  if (json_object_has_member (o, "pid"))
    {
      Window w;
      w.id = std::to_string (json_object_get_int_member (o, "id"));
      w.pid = pid_t (json_object_get_int_member (o, "pid"));
      w.title = member_string (o, "name");
      w.app_id = member_string (o, "app_id");
      w.x11 = g_strcmp0 (member_string (o, "shell"), "xwayland") == 0;
      if (w.x11 && json_object_has_member (o, "window_properties"))
        w.app_id = member_string (json_object_get_object_member (o, "window_properties"), "class");
      w.active = json_object_get_boolean_member (o, "focused");
      // rect is the container with its borders; window_rect the client within it.
      w.frame = rect_member (o, "rect");
      desk::Rect inner = rect_member (o, "window_rect");
      w.client = { w.frame.x + inner.x, w.frame.y + inner.y, inner.width, inner.height };
      found.push_back (w);
    }
  for (const char *list : { "nodes", "floating_nodes" })
    if (json_object_has_member (o, list))
      {
        JsonArray *a = json_object_get_array_member (o, list);
        for (guint i = 0; i < json_array_get_length (a); i++)
          collect_windows (json_array_get_element (a, i), found);
      }
}

// The extent of the one output, which absolute pointer positions are relative to.
std::pair<int, int>
output_size ()
{
  // Asked once and kept, so the output must not change size while the process runs.
  static std::pair<int, int> size = [] {
    std::pair<int, int> s{ 0, 0 };
    std::optional<std::string> outputs = desk::run ({ "swaymsg", "-r", "-t", "get_outputs" });
    JsonParser *parser = json_parser_new ();
    if (outputs && json_parser_load_from_data (parser, outputs->c_str (), -1, nullptr))
      {
        JsonArray *a = json_node_get_array (json_parser_get_root (parser));
        JsonObject *rect
            = json_object_get_object_member (json_array_get_object_element (a, 0), "rect");
        s = { int (json_object_get_int_member (rect, "width")),
              int (json_object_get_int_member (rect, "height")) };
      }
    g_object_unref (parser);
    return s;
  }();
  return size;
}

// One virtual pointer for the whole test process: a button pressed on one device must be
// released on the same one.
struct VirtualPointer
{
  wl_display *display = nullptr;
  wl_seat *seat = nullptr;
  zwlr_virtual_pointer_manager_v1 *manager = nullptr;
  zwlr_virtual_pointer_v1 *pointer = nullptr;
};

// Called for each global the compositor announces; binds the pointer manager and the first seat,
// and passes over the rest.
void
on_global (void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t)
{
  VirtualPointer *v = static_cast<VirtualPointer *> (data);
  if (g_strcmp0 (interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
    v->manager = static_cast<zwlr_virtual_pointer_manager_v1 *> (
        wl_registry_bind (registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
  else if (g_strcmp0 (interface, wl_seat_interface.name) == 0 && !v->seat)
    v->seat = static_cast<wl_seat *> (wl_registry_bind (registry, name, &wl_seat_interface, 1));
}

// libwayland needs a function in each listener slot it calls, even where there is nothing to do.
void
on_global_remove (void *, wl_registry *, uint32_t)
{
}

const wl_registry_listener registry_listener = { on_global, on_global_remove };

VirtualPointer &
virtual_pointer ()
{
  static VirtualPointer v = [] {
    VirtualPointer v;
    v.display = wl_display_connect (nullptr);
    // Without the pointer no test here means anything.
    if (!v.display)
      std::abort ();
    wl_registry *registry = wl_display_get_registry (v.display);
    wl_registry_add_listener (registry, &registry_listener, &v);
    // Globals arrive only when events are dispatched; without this round trip manager would still
    // be null below.
    wl_display_roundtrip (v.display);
    if (!v.manager)
      std::abort ();
    v.pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer (v.manager, v.seat);
    wl_display_roundtrip (v.display);
    return v;
  }();
  return v;
}

uint32_t
now_ms ()
{
  return uint32_t (g_get_monotonic_time () / 1000);
}

// Linux input codes of the left, middle and right buttons.
uint32_t
button_code (int button)
{
  return button == 1 ? 0x110 : button == 2 ? 0x112 : 0x111;
}

// Sends one pointer frame and returns once the compositor has handled it.
void
send_button (int button, uint32_t pressed)
{
  VirtualPointer &v = virtual_pointer ();
  zwlr_virtual_pointer_v1_button (v.pointer, now_ms (), button_code (button), pressed);
  zwlr_virtual_pointer_v1_frame (v.pointer);
  wl_display_roundtrip (v.display);
}

} // namespace

const char *
name ()
{
  return "sway";
}

std::string
unavailable ()
{
  return unavailable_from_script ();
}

std::vector<Window>
windows ()
{
  std::vector<Window> found;
  std::optional<std::string> tree = desk::run ({ "swaymsg", "-r", "-t", "get_tree" });
  if (!tree)
    return found;
  JsonParser *parser = json_parser_new ();
  if (json_parser_load_from_data (parser, tree->c_str (), -1, nullptr))
    collect_windows (json_parser_get_root (parser), found);
  g_object_unref (parser);
  return found;
}

void
move_window (const Window &w, int x, int y)
{
  desk::run ({ "swaymsg", "-q", "[con_id=" + w.id + "]", "move", "position", std::to_string (x),
               std::to_string (y) });
}

void
activate (const Window &w)
{
  desk::run ({ "swaymsg", "-q", "[con_id=" + w.id + "]", "focus" });
}

void
close_window (const Window &w)
{
  desk::run ({ "swaymsg", "-q", "[con_id=" + w.id + "]", "kill" });
}

void
move_pointer (int x, int y)
{
  auto [width, height] = output_size ();
  VirtualPointer &v = virtual_pointer ();
  // The position is taken relative to the extent: x = 480 with a width of 1920 is a quarter of the
  // way across. Coordinates are sent unsigned, so they must not be negative.
  zwlr_virtual_pointer_v1_motion_absolute (v.pointer, now_ms (), x, y, width, height);
  zwlr_virtual_pointer_v1_frame (v.pointer);
  wl_display_roundtrip (v.display);
}

void
press_button (int button)
{
  send_button (button, 1);
}

void
release_button (int button)
{
  send_button (button, 0);
}

int
key (const std::string &name, std::initializer_list<const char *> held)
{
  // wtype sends the keys through a virtual keyboard of the compositor's seat and returns once
  // the compositor has them; it names the modifiers its own way.
  static const std::map<std::string, std::string> modifiers
      = { { "Shift_L", "shift" }, { "Control_L", "ctrl" }, { "Alt_L", "alt" } };
  std::vector<std::string> args{ "wtype" }, releases;
  for (const char *m : held)
    {
      auto modifier = modifiers.find (m);
      if (modifier == modifiers.end ())
        desk::give_up (std::string ("wtype has no modifier ") + m);
      args.insert (args.end (), { "-M", modifier->second });
      releases.insert (releases.begin (), { "-m", modifier->second });
    }
  args.insert (args.end (), { "-k", name });
  args.insert (args.end (), releases.begin (), releases.end ());
  if (!desk::run (args))
    desk::give_up ("wtype could not send the key " + name);
  return 2 * int (held.size () + 1);
}

// Has grim write a binary PPM to its standard output and unpacks it. If grim fails, the format
// differs or bytes are missing, the image has no pixels.
desk::Image
capture (desk::Rect area)
{
  desk::Image image;
  std::ostringstream geometry;
  geometry << area.x << "," << area.y << " " << area.width << "x" << area.height;
  std::optional<std::string> ppm = desk::run ({ "grim", "-t", "ppm", "-g", geometry.str (), "-" });
  if (!ppm)
    return image;
  std::istringstream in (*ppm);
  std::string magic;
  int width = 0, height = 0, max = 0;
  in >> magic >> width >> height >> max;
  // Exactly one whitespace byte ends the header, and the samples start right after it. A header of
  // P6, 10 5 and 255 on three lines takes 3 + 5 + 4 = 12 bytes, so at least 12 + 10 * 5 * 3 = 162
  // bytes must be there.
  in.get ();
  if (magic != "P6" || max != 255 || width <= 0 || height <= 0)
    return image;
  size_t offset = size_t (in.tellg ());
  if (ppm->size () < offset + size_t (width) * height * 3)
    return image;
  // The size comes from the file, not the request: a scaled output can yield another number of
  // pixels, and Image::at relies on this width.
  image.area = { area.x, area.y, width, height };
  const unsigned char *p = reinterpret_cast<const unsigned char *> (ppm->data ()) + offset;
  for (int i = 0; i < width * height; i++, p += 3)
    image.pixels.push_back ({ p[0], p[1], p[2] });
  return image;
}

// The desktop's picker is slurp, which the portal's wlroots back end runs on this compositor.
bool
picker_up ()
{
  const char *display = g_getenv ("WAYLAND_DISPLAY"), *runtime = g_getenv ("XDG_RUNTIME_DIR");
  if (!display || !runtime)
    return false;
  const std::string ours_display = std::string ("WAYLAND_DISPLAY=") + display + '\0';
  const std::string ours_runtime = std::string ("XDG_RUNTIME_DIR=") + runtime + '\0';
  for (const std::string &entry : desk::list_directory ("/proc"))
    {
      if (entry.find_first_not_of ("0123456789") != std::string::npos
          || desk::read_file ("/proc/" + entry + "/comm") != "slurp\n")
        continue;
      const std::string env = '\0' + desk::read_file ("/proc/" + entry + "/environ");
      if (env.find ('\0' + ours_display) != std::string::npos
          && env.find ('\0' + ours_runtime) != std::string::npos)
        return true;
    }
  return false;
}

} // namespace desktop
