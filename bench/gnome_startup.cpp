// Start-up on GNOME Shell (run inside scripts/with-gnome.sh, one fresh desktop per run): from
// exec to the first frame the shell draws of the program's window, on GDK's Wayland backend,
// then on the program's own choice (X11 through Xwayland) while Xwayland is not yet running,
// so that the shell starts it on demand for this client, then once more on each now that
// Xwayland runs. The shell stamps the first frame itself (its window actor's first-frame
// signal) on the clock this process reads, so no polling stands between the two.
//
//   bench-gnome-startup PROGRAM
//
// Prints one line: "gnome-startup: wayland=MS cold-x11=MS x11=MS wayland-after=MS".
#include <cstdio>
#include <cstdlib>
#include <glib.h>
#include <optional>
#include <string>
#include <vector>

#include "display.h"
#include "files.h"
#include "gnome_shell.h"
#include "processes.h"
#include "waiting.h"

namespace
{

// The shell records the monotonic time of each window actor's first frame by the window's pid.
void
stamp_first_frames ()
{
  if (!gnome_shell::eval ("global._huevaneFrames = {};"
                          "global.window_group.connect ('actor-added', (group, actor) => {"
                          "  if (!(actor instanceof imports.gi.Meta.WindowActor)) return;"
                          "  actor.connect ('first-frame', () => {"
                          "    global._huevaneFrames[actor.meta_window.get_pid ()]"
                          "      = String (imports.gi.GLib.get_monotonic_time ()); });"
                          "}); true"))
    desk::give_up ("the shell would not stamp first frames");
}

// Milliseconds from exec to the first frame of the program's window; -1 if none came.
double
time_start (const std::string &program, bool wayland)
{
  desk::TempDir home;
  desk::Process p;
  std::vector<desk::EnvChange> env = { { "HOME", home.path }, { "NO_AT_BRIDGE", "1" } };
  if (wayland)
    env.push_back ({ "GDK_BACKEND", "wayland" });
  const gint64 t0 = g_get_monotonic_time ();
  desk::spawn (p, { program }, env);
  const std::string key = "global._huevaneFrames[" + std::to_string (p.pid) + "] || ''";
  std::string stamp;
  desk::wait_until (
      [&] {
        stamp = gnome_shell::eval (key).value_or ("\"\"");
        return stamp.size () > 2;
      },
      30000);
  p.end ();
  if (stamp.size () <= 2)
    return -1;
  return (std::strtoll (stamp.c_str () + 1, nullptr, 10) - t0) / 1000.0;
}

} // namespace

int
main (int argc, char **argv)
{
  if (argc != 2)
    {
      std::fprintf (stderr, "usage: %s PROGRAM\n", argv[0]);
      return 2;
    }
  const std::string why = desktop::unavailable ();
  if (!why.empty ())
    {
      std::fprintf (stderr, "no GNOME Shell desktop: %s\n", why.c_str ());
      return 1;
    }
  stamp_first_frames ();
  if (gnome_shell::xwayland_running ())
    desk::give_up ("Xwayland runs before any X11 client: the shell does not start it on demand");
  const double wayland = time_start (argv[1], true);
  if (gnome_shell::xwayland_running ())
    desk::give_up ("the program on Wayland brought Xwayland up");
  const double cold = time_start (argv[1], false);
  if (!gnome_shell::xwayland_running ())
    desk::give_up ("the program's own choice did not go through Xwayland");
  const double warm = time_start (argv[1], false);
  const double wayland_after = time_start (argv[1], true);
  std::printf ("gnome-startup: wayland=%.1f cold-x11=%.1f x11=%.1f wayland-after=%.1f\n", wayland,
               cold, warm, wayland_after);
  return wayland > 0 && cold > 0 && warm > 0 && wayland_after > 0 ? 0 : 1;
}
