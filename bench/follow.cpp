// Following the pointer: the real binary with its eyedropper held, fed with XTest motion, and
// the floor (floor.h, as a program of its own) fed the same. Measured from outside: CPU time
// (from /proc/<pid>/stat) over a steady stream of about 1000 events a second, once over
// patches of alternating colour and once as a sweep along the diagonal of a gradient, where
// every sample changes all three channels; and, for the program, after a burst sent as fast as
// XTest allows, the time from the last event to the preview showing the colour under the
// pointer's final position (read from the screen). Program and floor take turns, a fresh
// process each time.
//
//   bench-follow PROGRAM FLOOR [STREAM_MS [CYCLES [BURST [BURSTS]]]]
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "desktop.h"
#include "display.h"
#include "held.h"
#include "program.h"
#include "screen.h"
#include "waiting.h"
#include "window.h"
#include "xdesk.h"

namespace
{

constexpr Rgb colour_a{ 200, 30, 40 };
constexpr Rgb colour_b{ 20, 160, 220 };
constexpr Rgb colour_c{ 250, 220, 10 };

std::string
shares (const std::vector<double> &v)
{
  std::string text;
  for (double s : v)
    text += bench::format (" %.1f", s * 100);
  return text;
}

} // namespace

int
main (int argc, char **argv)
{
  gtk_init (&argc, &argv);
  if (argc < 3)
    {
      std::fprintf (stderr,
                    "usage: bench-follow PROGRAM FLOOR [STREAM_MS [CYCLES [BURST [BURSTS]]]]\n");
      return 2;
    }
  const std::string binary = argv[1], floor_binary = argv[2];
  int stream_ms = argc > 3 ? std::atoi (argv[3]) : 4000;
  int cycles = argc > 4 ? std::atoi (argv[4]) : 3;
  int burst = argc > 5 ? std::atoi (argv[5]) : 5000;
  // The wait for the next frame varies from burst to burst: many bursts give a steady median.
  int bursts = argc > 6 ? std::atoi (argv[6]) : 15;

  const bench::Layout layout = bench::learn_layout ();
  const bench::Layout floor_layout = bench::learn_floor_layout ();
  xdesk::Point a = xdesk::add_patch (760, 100, 240, colour_a);
  xdesk::Point b = xdesk::add_patch (760, 400, 240, colour_b);
  xdesk::Point c = xdesk::add_patch (760, 700, 240, colour_c);
  xdesk::Point g = xdesk::add_gradient (1010, 100);
  if (!(desktop::pixel_at (g.x + 100, g.y + 100) == xdesk::gradient_colour (100, 100)))
    {
      std::fprintf (stderr, "bench-follow: the gradient does not show as drawn\n");
      return 1;
    }
  auto over_patches = [a, b] (int i) { return bench::wobble (i % 2 ? b : a, i); };
  auto along_gradient = [g] (int i) {
    int t = i % xdesk::gradient_size;
    return xdesk::Point{ g.x + t, g.y + t };
  };

  struct Subject
  {
    std::string binary, title;
    bench::Layout layout;
    std::vector<double> patches, gradient, rates;
  };
  Subject subjects[2] = { { binary, "Huevane", layout, {}, {}, {} },
                          { floor_binary, "Huevane floor", floor_layout, {}, {}, {} } };
  int failed = 0, unfollowed = 0;
  for (int cycle = 0; cycle < cycles; cycle++)
    for (int k = 0; k < 2; k++)
      {
        // Each goes first every other cycle.
        Subject &s = subjects[(k + cycle) % 2];
        bench::Held h = bench::hold (s.binary, s.title, s.layout, a, colour_a);
        if (!h.ok)
          {
            failed++;
            bench::let_go (h);
            continue;
          }
        bench::Stream p = bench::stream (h.child.process.pid, stream_ms, over_patches);
        bench::Stream d = bench::stream (h.child.process.pid, stream_ms, along_gradient);
        // The preview ends on the colour under the sweep's last point.
        if (!bench::wait_for_pixel (h.preview,
                                    xdesk::gradient_colour (d.last.x - g.x, d.last.y - g.y), 3000))
          unfollowed++;
        s.patches.push_back (p.cpu_share);
        s.gradient.push_back (d.cpu_share);
        s.rates.push_back (p.rate);
        s.rates.push_back (d.rate);
        bench::let_go (h);
      }

  std::vector<double> latencies_ms;
  double burst_rate = 0;
  int missed = 0;
  bench::Held h = bench::hold (binary, "Huevane", layout, a, colour_a);
  for (int run = 0; h.ok && run < bursts; run++)
    {
      desktop::move_pointer (a.x, a.y);
      if (!bench::wait_for_pixel (h.preview, colour_a, 3000))
        {
          missed++;
          continue;
        }
      g_usleep (100000);
      long long t0 = now_us ();
      for (int i = 0; i < burst - 1; i++)
        {
          xdesk::Point p = bench::wobble (i % 2 ? a : b, i);
          desk::queue_motion (p.x, p.y);
        }
      desk::queue_motion (c.x, c.y);
      desk::sync ();
      long long t_end = now_us ();
      burst_rate = burst / ((t_end - t0) / 1e6);
      // From the burst's end until the preview shows the last event's colour.
      long long us = desk::microseconds_until (
          [&] { return desktop::pixel_at (h.preview.x, h.preview.y) == colour_c; }, 3000, 100);
      if (us < 0)
        {
          missed++;
          continue;
        }
      latencies_ms.push_back (us / 1000.0);
    }
  if (!h.ok)
    failed++;
  bench::let_go (h);

  const Subject &prog = subjects[0], &flo = subjects[1];
  double rate = bench::median (prog.rates);
  double pp = bench::median (prog.patches), fp = bench::median (flo.patches);
  double pg = bench::median (prog.gradient), fg = bench::median (flo.gradient);
  double latency = bench::median (latencies_ms);
  double frame_ms = 1000.0 / 60;
  std::printf ("follow: %d cycles of program and floor, streams of %d ms at %.0f events/s; CPU "
               "%% of one core over patches: program %.1f (runs:%s), floor %.1f (runs:%s); "
               "along the gradient: program %.1f (runs:%s), floor %.1f (runs:%s); %d holds "
               "failed, %d sweeps not followed to their last point\n",
               cycles, stream_ms, rate, pp * 100, shares (prog.patches).c_str (), fp * 100,
               shares (flo.patches).c_str (), pg * 100, shares (prog.gradient).c_str (), fg * 100,
               shares (flo.gradient).c_str (), failed, unfollowed);
  std::printf ("follow: %d bursts of %d at %.0f events/s; readout after %.1f ms (runs:", bursts,
               burst, burst_rate, latency);
  for (double l : latencies_ms)
    std::printf (" %.1f", l);
  std::printf ("), %d bursts missed\n", missed);
  bool ok = failed == 0 && unfollowed == 0;
  bench::row (bench::format ("CPU while following a %.0f events/s stream over two patches", rate),
              bench::format ("%.1f %% of a core", pp * 100),
              bench::format ("%.1f %% (floor)", fp * 100), pp / fp, "≤ 1.05",
              ok && pp / fp <= 1.05);
  bench::row ("CPU over two patches against one core (for information)",
              bench::format ("%.1f %% of a core", pp * 100), "one core", pp, "—", std::nullopt);
  bench::row (bench::format ("CPU while following a %.0f events/s sweep over a gradient (every "
                             "sample changes all three channels)",
                             rate),
              bench::format ("%.1f %% of a core", pg * 100),
              bench::format ("%.1f %% (floor)", fg * 100), pg / fg, "≤ 1.05",
              ok && pg / fg <= 1.05);
  bench::row ("CPU over the gradient against one core (for information)",
              bench::format ("%.1f %% of a core", pg * 100), "one core", pg, "—", std::nullopt);
  bench::row (bench::format ("Readout after a burst of %d events", burst),
              bench::format ("%.1f ms after the last event", latency),
              bench::format ("one frame, %.1f ms", frame_ms), latency / frame_ms, "≤ 1",
              missed == 0 && latency <= frame_ms);
  return 0;
}
