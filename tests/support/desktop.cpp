// What every desktop's driver does the same way, on top of the primitives each one gives.
#include "desktop.h"

#include <glib.h>

#include <vector>

#include "display.h"
#include "waiting.h"

namespace desktop
{

std::optional<Window>
window (const std::string &id)
{
  for (const Window &w : windows ())
    if (w.id == id)
      return w;
  return std::nullopt;
}

std::optional<Window>
window_of (pid_t pid)
{
  for (const Window &w : windows ())
    if (w.pid == pid)
      return w;
  return std::nullopt;
}

std::optional<Window>
wait_for_window (pid_t pid, int timeout_ms)
{
  std::optional<Window> found;
  auto shown = [&] {
    return found && found->frame.width > 0 && found->frame.height > 0 && found->client.width > 0
           && found->client.height > 0;
  };
  desk::wait_until (
      [&] {
        found = window_of (pid);
        return shown ();
      },
      timeout_ms, std::string ("a window of process ") + std::to_string (pid) + " on " + name ());
  if (!shown ())
    found.reset ();
  return found;
}

desk::Rect
on_screen (const Window &w, const desk::Accessible &control)
{
  desk::Rect r = control.extents_in_window ();
  return { w.client.x + r.x, w.client.y + r.y, r.width, r.height };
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
click (const Window &w, const desk::Accessible &control, int hold_ms)
{
  desk::Rect r = on_screen (w, control);
  click_at (r.x + r.width / 2, r.y + r.height / 2, hold_ms);
}

std::vector<Rgb>
square_at (int x, int y)
{
  return capture ({ x - 3, y - 3, 6, 6 }).pixels;
}

std::optional<Rgb>
pixel_at (int x, int y)
{
  desk::Image image = capture ({ x, y, 1, 1 });
  if (image.pixels.empty ())
    return std::nullopt;
  return image.pixels[0];
}

namespace
{

// The last whole line of a program's output, "" before its first.
std::string
last_line (const std::string &out)
{
  const size_t end = out.rfind ('\n');
  if (end == std::string::npos)
    return "";
  const size_t begin = end == 0 ? std::string::npos : out.rfind ('\n', end - 1);
  const size_t first = begin == std::string::npos ? 0 : begin + 1;
  return out.substr (first, end - first);
}

// The helper's window, shown and given the focus; the helper's last line once it begins with
// `prefix`, or none when the time has passed first.
std::optional<std::string>
helper_line (desk::Process &p, bool x11, const std::vector<std::string> &args,
             const std::string &prefix, int timeout_ms)
{
  const char *helper = g_getenv ("HUEVANE_PASTE_WINDOW");
  if (!helper)
    desk::give_up ("HUEVANE_PASTE_WINDOW names no program");
  std::vector<std::string> argv = { helper };
  argv.insert (argv.end (), args.begin (), args.end ());
  desk::spawn (p, argv, { { "GDK_BACKEND", x11 ? "x11" : "wayland" }, { "G_DEBUG", "", true } });
  const gint64 deadline = g_get_monotonic_time () + gint64 (timeout_ms) * 1000;
  std::optional<Window> w = wait_for_window (p.pid, timeout_ms);
  if (!w)
    return std::nullopt;
  std::optional<std::string> line;
  auto printed = [&] {
    std::string last = last_line (p.stdout_text ());
    if (last.rfind (prefix, 0) != 0)
      return false;
    line = last;
    return true;
  };
  // The desktop may keep the focus where it was as the window comes, as it does against
  // focus stealing: the window is activated as a click on its task bar entry would.
  while (!printed () && g_get_monotonic_time () < deadline)
    {
      if (std::optional<Window> now = window (w->id); now && !now->active)
        activate (*now);
      desk::wait_until (printed, 1000);
    }
  return line;
}

} // namespace

std::optional<std::string>
paste_in_window (bool x11, int timeout_ms)
{
  desk::Process p;
  std::optional<std::string> line = helper_line (p, x11, {}, "text ", timeout_ms);
  if (!line)
    return std::nullopt;
  return line->substr (5);
}

bool
copy_in_window (desk::Process &p, bool x11, const std::string &text)
{
  return helper_line (p, x11, { "--copy", text }, "copied", deadline_ms).has_value ();
}

std::string
unavailable_from_script ()
{
  const char *why = g_getenv ("HUEVANE_DESKTOP_UNAVAILABLE");
  return why ? why : "";
}

} // namespace desktop
