// What every desktop's driver does the same way, on top of the primitives each one gives.
#include "desktop.h"

#include <algorithm>
#include <glib.h>
#include <map>
#include <tuple>
#include <unistd.h>

#include <vector>

#include "display.h"
#include "files.h"
#include "processes.h"
#include "waiting.h"
#include "window_manager.h"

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

int
type_text (const std::string &text)
{
  int sent = 0;
  for (char c : text)
    {
      std::string name;
      switch (c)
        {
        case ' ':
          name = "space";
          break;
        case '.':
          name = "period";
          break;
        case ',':
          name = "comma";
          break;
        case '-':
          name = "minus";
          break;
        case '+':
          sent += key ("plus", { "Shift_L" });
          continue;
        case '#':
          sent += key ("numbersign", { "Shift_L" });
          continue;
        default:
          if (c >= 'A' && c <= 'Z')
            {
              sent += key (std::string (1, static_cast<char> (c - 'A' + 'a')), { "Shift_L" });
              continue;
            }
          name = std::string (1, c);
        }
      sent += key (name);
    }
  return sent;
}

void
click_button (int button)
{
  press_button (button);
  release_button (button);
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

ColourWindow::ColourWindow (desk::Rect where_, Rgb colour_, Options options)
    : where (where_), colour (colour_),
      window_ (std::make_unique<desk::PixelWindow> (where_, colour_, options.keep_above, true))
{
  static int made = 0;
  title = "colour " + std::to_string (++made) + " of " + std::to_string (getpid ());
  window_->set_title (title);
  auto listed = [&] {
    for (const Window &w : windows ())
      if (w.title == title && w.frame.width > 0)
        {
          managed = w;
          return true;
        }
    return false;
  };
  if (!desk::wait_until (listed, deadline_ms))
    desk::give_up (std::string (name ()) + " never showed " + title);
  move_window (managed, where.x, where.y);
  if (!desk::wait_until (
          [&] { return listed () && managed.frame.x == where.x && managed.frame.y == where.y; },
          deadline_ms))
    desk::give_up (title + " never went to " + std::to_string (where.x) + ","
                   + std::to_string (where.y) + ": its frame is at "
                   + std::to_string (managed.frame.x) + "," + std::to_string (managed.frame.y));
  if (options.covered)
    {
      shown = colour;
      return;
    }
  const int x = where.x + where.width - 3, y = where.y + where.height - 3;
  auto near = [] (int a, int b) { return a - b <= 1 && b - a <= 1; };
  if (!desk::wait_until ([&] {
        std::optional<Rgb> p = pixel_at (x, y);
        if (p && near (p->r, colour.r) && near (p->g, colour.g) && near (p->b, colour.b))
          shown = *p;
        return p == shown;
      }))
    {
      std::optional<Rgb> p = pixel_at (x, y);
      std::optional<Window> w = window (managed.id);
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

bool
ColourWindow::shows_at (int px, int py) const
{
  return square_at (px, py) == std::vector<Rgb> (36, shown);
}

std::optional<desk::Rect>
tooltip_area (pid_t pid)
{
  // Without an X display (a native Wayland test) there is no tree to look in.
  if (!g_getenv ("DISPLAY"))
    return std::nullopt;
  for (desk::Xid w : desk::top_level_windows ())
    {
      if (desk::window_pid (w) != pid || !desk::is_viewable (w))
        continue;
      const std::vector<std::string> types = desk::atom_names (w, "_NET_WM_WINDOW_TYPE");
      if (std::find (types.begin (), types.end (), "_NET_WM_WINDOW_TYPE_TOOLTIP") != types.end ())
        return desk::client_rect (w);
    }
  return std::nullopt;
}

std::optional<std::string>
tooltip_text (pid_t pid)
{
  std::optional<desk::Rect> area = tooltip_area (pid);
  if (!area)
    return std::nullopt;
  // A compositing desktop fades a tooltip in, and a loaded one takes a while to draw it: it is
  // read once the screen has shown it the same for a tenth of a second.
  desk::Image shot;
  gint64 same_since = 0;
  desk::wait_until (
      [&] {
        desk::Image now = capture (*area);
        const gint64 t = g_get_monotonic_time ();
        if (now.pixels.empty () || now.pixels != shot.pixels)
          {
            shot = std::move (now);
            same_since = t;
            return false;
          }
        return t - same_since >= 100000;
      },
      2000);
  if (shot.pixels.empty ())
    return std::nullopt;
  // The tooltip's body is where its background shows: dark where the colour most of it has is
  // dark, light otherwise (a translucent tooltip lets what is under it tint it). On a compositing
  // desktop the window also holds a shadow around the body, where the screen under it shows: its
  // edge rows and columns that are mostly not background are peeled off.
  std::map<std::tuple<int, int, int>, int> counts;
  for (const Rgb &p : shot.pixels)
    counts[{ p.r, p.g, p.b }]++;
  auto most = std::max_element (counts.begin (), counts.end (),
                                [] (const auto &a, const auto &b) { return a.second < b.second; });
  auto grey = [] (const Rgb &p) { return (299 * p.r + 587 * p.g + 114 * p.b) / 1000; };
  const int background
      = grey ({ std::get<0> (most->first), std::get<1> (most->first), std::get<2> (most->first) });
  const bool dark = background < 128;
  auto near_background = [&] (int x, int y) {
    const int g = grey (shot.at (x, y));
    return dark ? g < 96 : g > 160;
  };
  int x0 = 0, y0 = 0, x1 = shot.area.width - 1, y1 = shot.area.height - 1;
  auto mostly_background = [&] (int ax, int ay, int bx, int by) {
    int n = 0, all = 0;
    for (int y = ay; y <= by; y++)
      for (int x = ax; x <= bx; x++, all++)
        n += near_background (x, y);
    return 2 * n >= all;
  };
  for (bool peeled = true; peeled && x0 < x1 && y0 < y1;)
    {
      peeled = false;
      if (!mostly_background (x0, y0, x0, y1))
        x0++, peeled = true;
      if (!mostly_background (x1, y0, x1, y1))
        x1--, peeled = true;
      if (!mostly_background (x0, y0, x1, y0))
        y0++, peeled = true;
      if (!mostly_background (x0, y1, x1, y1))
        y1--, peeled = true;
    }
  // A pixel in from its rounded border.
  x0 += 2, y0 += 2, x1 -= 2, y1 -= 2;
  if (x1 < x0 || y1 < y0)
    return std::nullopt;
  // For the OCR: grey, three times the size, the text dark on white whatever the theme, the
  // background stretched away to white.
  auto shade = [&] (int x, int y) {
    const int g = grey (shot.at (x, y));
    const int ink = dark ? (g - background) * 255 / std::max (255 - background, 1)
                         : (background - g) * 255 / std::max (background, 1);
    return 255 - std::clamp (ink, 0, 255);
  };
  const int scale = 3, w = x1 - x0 + 1, h = y1 - y0 + 1;
  std::string pgm
      = "P5\n" + std::to_string (w * scale) + " " + std::to_string (h * scale) + "\n255\n";
  for (int y = 0; y < h * scale; y++)
    for (int x = 0; x < w * scale; x++)
      pgm += char (shade (x0 + x / scale, y0 + y / scale));
  desk::TempDir dir;
  const std::string file = dir / "tooltip.pgm";
  desk::write_file (file, pgm);
  std::optional<std::string> read = desk::run ({ "tesseract", file, "-", "--psm", "6" });
  if (!read)
    desk::give_up ("tesseract could not read " + file);
  // Its lines as one text, with single spaces.
  std::string text;
  for (char c : *read)
    {
      const bool space = c == ' ' || c == '\n' || c == '\t' || c == '\f' || c == '\r';
      if (space && !text.empty () && text.back () != ' ')
        text += ' ';
      else if (!space)
        text += c;
    }
  while (!text.empty () && text.back () == ' ')
    text.pop_back ();
  return text;
}

std::string
unavailable_from_script ()
{
  const char *why = g_getenv ("HUEVANE_DESKTOP_UNAVAILABLE");
  return why ? why : "";
}

} // namespace desktop
