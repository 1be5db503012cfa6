// A scripted session with the real binary, for memcheck: start, type into an entry, click
// swatches, sample with the eyedropper (which stores into the selected swatch and saves the
// palette), quit by closing the window. Each step waits for its effect on screen, so a slow
// program (under valgrind) is driven at its own pace. Exits with the program's status, or 1
// when a step never showed its effect. With --start-only, the session is start, first frame,
// quit (for profiling the start-up); --floor, given before it, looks for the floor's window
// (floor.h) instead of the program's.
//
//   bench-session [--floor] [--start-only] PROGRAM [ARG...]  (for instance: valgrind ... huevane)
#include <cstdio>
#include <glib.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "desktop.h"
#include "display.h"
#include "program.h"
#include "window.h"
#include "xdesk.h"

namespace
{

constexpr Rgb sampled{ 200, 30, 40 };
constexpr int step_timeout_ms = 60000;

bool
step (const char *what, bool done)
{
  std::printf ("session: %s: %s\n", what, done ? "done" : "NEVER SHOWN");
  std::fflush (stdout);
  return done;
}

bool
palette_holds (const std::string &home, const std::string &first_line)
{
  gchar *path = g_build_filename (home.c_str (), ".config", "HuevaneColours", nullptr);
  gchar *text = nullptr;
  bool ok = g_file_get_contents (path, &text, nullptr, nullptr)
            && g_str_has_prefix (text, (first_line + "\n").c_str ());
  g_free (text);
  g_free (path);
  return ok;
}

} // namespace

int
main (int argc, char **argv)
{
  gtk_init (&argc, &argv);
  int first_arg = 1;
  bool floor_window = argc > first_arg && std::string (argv[first_arg]) == "--floor";
  if (floor_window)
    first_arg++;
  bool start_only = argc > first_arg && std::string (argv[first_arg]) == "--start-only";
  if (start_only)
    first_arg++;
  if (argc <= first_arg || (floor_window && !start_only))
    {
      std::fprintf (stderr, "usage: bench-session [--floor] [--start-only] PROGRAM [ARG...]\n"
                            "       (--floor only with --start-only)\n");
      return 2;
    }
  bench::Layout layout = floor_window ? bench::learn_floor_layout () : bench::learn_layout ();
  const char *title = floor_window ? "Huevane floor" : "Huevane";
  xdesk::Point patch = xdesk::add_patch (800, 100, 200, sampled);
  std::vector<std::string> command (argv + first_arg, argv + argc);
  bench::Child child = bench::start (command);

  xdesk::Point origin;
  bool ok = step ("window shown", bench::wait_for_window (title, origin, step_timeout_ms));
  auto at = [&origin] (xdesk::Point p) { return xdesk::Point{ origin.x + p.x, origin.y + p.y }; };
  xdesk::Point preview = at (layout.preview);
  ok = ok
       && step ("grey preview",
                bench::wait_for_pixel (preview, { 128, 128, 128 }, step_timeout_ms));

  auto click = [] (xdesk::Point p) {
    desktop::move_pointer (p.x, p.y);
    g_usleep (100000);
    desktop::press_button (1);
    desktop::release_button (1);
  };
  if (ok && !start_only)
    {
      // Type over the red entry's text: the emptied entry reads 0 and is rewritten to 0 with
      // the cursor in front, so a 6 makes it 60.
      click (at (layout.entry_r));
      g_usleep (500000);
      desktop::key ("a", { "Control_L" });
      desktop::key ("6");
      ok = step ("typed 6 over red",
                 bench::wait_for_pixel (preview, { 60, 128, 128 }, step_timeout_ms));
    }
  if (ok && !start_only)
    {
      click (at (layout.swatch_last));
      g_usleep (300000);
      click (at (layout.swatch_first));
      ok = step ("swatches clicked",
                 bench::wait_for_pixel (preview, { 127, 127, 127 }, step_timeout_ms));
    }
  if (ok && !start_only)
    {
      xdesk::Point button = at (layout.eyedropper);
      desktop::move_pointer (button.x, button.y);
      g_usleep (300000);
      desktop::press_button (1);
      g_usleep (500000);
      desktop::move_pointer (patch.x, patch.y);
      ok = step ("sampled", bench::wait_for_pixel (preview, sampled, step_timeout_ms));
      desktop::release_button (1);
      long long end = now_us () + step_timeout_ms * 1000LL;
      while (ok && now_us () < end && !palette_holds (child.home.path, "200 30 40"))
        g_usleep (10000);
      ok = ok && step ("palette saved", palette_holds (child.home.path, "200 30 40"));
    }

  int status = 1;
  if (ok)
    {
      // Close the window the way a user does; the run then ends by itself.
      xdesk::Point title = at ({ 20, 20 });
      desktop::move_pointer (title.x, title.y);
      desktop::key ("F4", { "Alt_L" });
      if (child.process.wait_exit (step_timeout_ms) && WIFEXITED (child.process.status))
        {
          status = WEXITSTATUS (child.process.status);
          step ("quit", true);
        }
      else
        step ("quit", false);
    }
  bench::stop (child);
  return status;
}
