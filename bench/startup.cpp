// Start-up: from exec to the first frame of the window on screen, and peak resident memory,
// for the program, for the floor (floor.h, as a program of its own) and, for information, for
// a minimal GTK 3 application window built with the same calls, with and without one label.
// The X window tree is polled every millisecond for the mapped window, then its pixels for the
// first frame: the preview's grey for the program and the floor, the window's settled
// background for the minimal windows. Runs alternate between the four.
//
// With --installed, the caller runs the program as installed, its icon found in the icon
// theme, with the accessibility bus up and GTK's bridge to it loaded (scripts/bench.sh): the
// rows are named for that configuration and held to its goals, and the minimal windows' rows,
// which stay the same, are left out.
//
//   bench-startup [--installed] PROGRAM FLOOR REFERENCE [RUNS]
//
// The first GTK program on a display probes its GL visuals and leaves the answer on the root
// window for later ones; the window this process builds to learn the layout is that first one,
// so the probe falls on no measured start.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "desktop.h"
#include "program.h"
#include "screen.h"
#include "waiting.h"
#include "window.h"
#include "window_manager.h"
#include "xdesk.h"

namespace
{

struct Start
{
  double to_map_ms = -1;
  double to_frame_ms = -1;
  long hwm_kb = -1;
};

// `spot` is relative to the window's origin; a colour of -1 means "whatever it settles on",
// which is then returned through `colour`.
Start
time_start (const std::vector<std::string> &command, const std::string &title, xdesk::Point spot,
            Rgb &colour)
{
  Start s;
  long long t0 = now_us ();
  bench::Child child = bench::start (command);
  desk::Xid window = 0;
  if (!desk::wait_until ([&] { return (window = desk::viewable_window_named (title)) != 0; },
                         20000))
    {
      bench::stop (child);
      return s;
    }
  long long t_map = now_us ();
  s.to_map_ms = (t_map - t0) / 1000.0;
  desk::Rect origin = desk::client_rect (window);
  xdesk::Point p{ origin.x + spot.x, origin.y + spot.y };
  if (colour.r < 0)
    {
      g_usleep (1000000);
      colour = desktop::pixel_at (p.x, p.y).value_or (Rgb{ -1, -1, -1 });
    }
  else
    {
      if (desk::microseconds_until ([&] { return desktop::pixel_at (p.x, p.y) == colour; }, 10000,
                                    500)
          >= 0)
        s.to_frame_ms = (now_us () - t0) / 1000.0;
      // Let it finish what it does at start before reading its peak.
      g_usleep (300000);
    }
  s.hwm_kb = bench::status_kb (child.process.pid, "VmHWM");
  bench::stop (child);
  return s;
}

} // namespace

int
main (int argc, char **argv)
{
  gtk_init (&argc, &argv);
  bool installed = argc > 1 && std::string (argv[1]) == "--installed";
  if (installed)
    {
      argc--;
      argv++;
    }
  if (argc < 4)
    {
      std::fprintf (stderr, "usage: bench-startup [--installed] PROGRAM FLOOR REFERENCE [RUNS]\n");
      return 2;
    }
  std::string program = argv[1], floor_program = argv[2], reference = argv[3];
  int runs = argc > 4 ? std::atoi (argv[4]) : 10;
  const std::string named = installed ? ", installed, with the accessibility bus" : "";
  const double goal = installed ? 1.02 : 1.05;
  const std::string goal_text = bench::format ("≤ %.2f", goal);

  bench::Layout layout = bench::learn_layout ();
  bench::Layout floor_layout = bench::learn_floor_layout ();
  Rgb grey{ 128, 128, 128 };
  Rgb settled{ -1, -1, -1 }, settled_label{ -1, -1, -1 };
  xdesk::Point centre{ 200, 150 }, corner{ 20, 20 };
  const std::vector<std::string> plain{ reference }, labelled{ reference, "--label" };
  // One unmeasured start each, which also learns the references' background.
  time_start (plain, "Huevane reference", centre, settled);
  time_start (labelled, "Huevane reference", corner, settled_label);
  time_start ({ program }, "Huevane", layout.preview, grey);
  time_start ({ floor_program }, "Huevane floor", floor_layout.preview, grey);

  std::vector<double> prog_ms, flo_ms, ref_ms, lab_ms, prog_map, flo_map, ref_map;
  std::vector<double> prog_kb, flo_kb, ref_kb, lab_kb;
  int failed = 0;
  for (int i = 0; i < runs; i++)
    {
      Start r = time_start (plain, "Huevane reference", centre, settled);
      Start l = time_start (labelled, "Huevane reference", corner, settled_label);
      Start p = time_start ({ program }, "Huevane", layout.preview, grey);
      Start f = time_start ({ floor_program }, "Huevane floor", floor_layout.preview, grey);
      if (r.to_frame_ms < 0 || l.to_frame_ms < 0 || p.to_frame_ms < 0 || f.to_frame_ms < 0)
        {
          failed++;
          continue;
        }
      ref_ms.push_back (r.to_frame_ms);
      lab_ms.push_back (l.to_frame_ms);
      prog_ms.push_back (p.to_frame_ms);
      flo_ms.push_back (f.to_frame_ms);
      ref_map.push_back (r.to_map_ms);
      prog_map.push_back (p.to_map_ms);
      flo_map.push_back (f.to_map_ms);
      ref_kb.push_back (r.hwm_kb);
      lab_kb.push_back (l.hwm_kb);
      prog_kb.push_back (p.hwm_kb);
      flo_kb.push_back (f.hwm_kb);
    }
  double pm = bench::median (prog_ms), fm = bench::median (flo_ms), rm = bench::median (ref_ms),
         lm = bench::median (lab_ms);
  double pk = bench::median (prog_kb), fk = bench::median (flo_kb), rk = bench::median (ref_kb),
         lk = bench::median (lab_kb);
  std::printf (
      "startup%s: %d runs each (%d failed); to first frame: program %.1f ms, floor %.1f ms, "
      "minimal window %.1f ms (%.1f ms with a label); to mapped: program %.1f ms, floor "
      "%.1f ms, minimal window %.1f ms; VmHWM: program %.0f kB, floor %.0f kB, minimal "
      "window %.0f kB (%.0f kB with a label); reference background %d,%d,%d\n",
      installed ? " (installed, accessibility bus)" : "", runs, failed, pm, fm, rm, lm,
      bench::median (prog_map), bench::median (flo_map), bench::median (ref_map), pk, fk, rk, lk,
      settled.r, settled.g, settled.b);
  bench::row ("Start-up, exec to first frame drawn" + named, bench::format ("%.1f ms", pm),
              bench::format ("%.1f ms (floor)", fm), pm / fm, goal_text,
              failed == 0 && pm / fm <= goal);
  bench::row ("Peak resident memory after start-up (VmHWM)" + named,
              bench::format ("%.1f MiB", pk / 1024), bench::format ("%.1f MiB (floor)", fk / 1024),
              pk / fk, goal_text, failed == 0 && pk / fk <= goal);
  if (installed)
    return failed == 0 ? 0 : 1;
  bench::row ("Start-up against a minimal GTK window (for information)",
              bench::format ("%.1f ms", pm), bench::format ("%.1f ms (minimal GTK window)", rm),
              pm / rm, "—", std::nullopt);
  bench::row ("Start-up against a window with one label (for information)",
              bench::format ("%.1f ms", pm), bench::format ("%.1f ms (window and label)", lm),
              pm / lm, "—", std::nullopt);
  bench::row ("Peak resident memory against a minimal GTK window (for information)",
              bench::format ("%.1f MiB", pk / 1024),
              bench::format ("%.1f MiB (minimal GTK window)", rk / 1024), pk / rk, "—",
              std::nullopt);
  bench::row ("Peak resident memory against a window with one label (for information)",
              bench::format ("%.1f MiB", pk / 1024),
              bench::format ("%.1f MiB (window and label)", lk / 1024), pk / lk, "—", std::nullopt);
  return failed == 0 ? 0 : 1;
}
