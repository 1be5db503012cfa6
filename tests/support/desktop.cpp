// What every desktop's driver does the same way, on top of the primitives each one gives.
#include "desktop.h"

#include <glib.h>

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

std::string
unavailable_from_script ()
{
  const char *why = g_getenv ("HUEVANE_DESKTOP_UNAVAILABLE");
  return why ? why : "";
}

} // namespace desktop
