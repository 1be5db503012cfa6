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
#include <ctime>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "display.h"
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

void
sleep_until (const timespec &t)
{
  while (clock_nanosleep (CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) != 0)
    ;
}

void
advance (timespec &t, long ns)
{
  t.tv_nsec += ns;
  while (t.tv_nsec >= 1000000000)
    {
      t.tv_nsec -= 1000000000;
      t.tv_sec++;
    }
}

// A small step inside each patch as well, so that no two events in a row name one point.
xdesk::Point
wobble (xdesk::Point p, int i)
{
  return { p.x + (i / 2) % 16 - 8, p.y + (i / 2) % 8 - 4 };
}

// A program with its eyedropper held, the pointer over the first patch.
struct Held
{
  bench::Child child;
  xdesk::Point preview;
  bool ok = false;
};

Held
hold (const std::string &binary, const std::string &title, const bench::Layout &layout,
      xdesk::Point over)
{
  Held h{ bench::start ({ binary }), {} };
  xdesk::Point origin;
  if (!bench::wait_for_window (title, origin))
    {
      std::fprintf (stderr, "bench-follow: the window \"%s\" never appeared\n", title.c_str ());
      return h;
    }
  xdesk::raise_patches ();
  h.preview = { origin.x + layout.preview.x, origin.y + layout.preview.y };
  xdesk::Point button{ origin.x + layout.eyedropper.x, origin.y + layout.eyedropper.y };
  bool ok = bench::wait_for_pixel (h.preview, { 128, 128, 128 }, 10000);
  desk::move_pointer (button.x, button.y);
  g_usleep (200000);
  desk::press_button (1);
  g_usleep (100000);
  desk::move_pointer (over.x, over.y);
  h.ok = ok && bench::wait_for_pixel (h.preview, colour_a, 3000);
  if (!h.ok)
    std::fprintf (stderr, "bench-follow: the held eyedropper of \"%s\" does not show the colour\n",
                  title.c_str ());
  return h;
}

void
let_go (Held &h)
{
  desk::release_button (1);
  bench::stop (h.child);
}

struct Stream
{
  double cpu_share = 0;
  double rate = 0;
  xdesk::Point last;
};

// Motion to path (i) for the i-th event, one event a millisecond for ms milliseconds; the
// share of one core that pid used meanwhile.
Stream
stream (int pid, int ms, const std::function<xdesk::Point (int)> &path)
{
  static const long ticks_per_s = sysconf (_SC_CLK_TCK);
  Stream s;
  desk::move_pointer (path (0).x, path (0).y);
  g_usleep (300000);
  long long cpu0 = bench::cpu_ticks (pid);
  long long t0 = now_us ();
  timespec next;
  clock_gettime (CLOCK_MONOTONIC, &next);
  int sent = 0;
  while (now_us () - t0 < ms * 1000LL)
    {
      s.last = path (sent);
      desk::queue_motion (s.last.x, s.last.y);
      desk::flush ();
      sent++;
      advance (next, 1000000);
      sleep_until (next);
    }
  desk::sync ();
  long long t1 = now_us ();
  // What the last events asked for is handled within a few frames.
  g_usleep (100000);
  long long cpu1 = bench::cpu_ticks (pid);
  double wall_s = (t1 - t0) / 1e6;
  s.cpu_share = static_cast<double> (cpu1 - cpu0) / ticks_per_s / wall_s;
  s.rate = sent / wall_s;
  return s;
}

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
  if (!(desk::pixel_at (g.x + 100, g.y + 100) == xdesk::gradient_colour (100, 100)))
    {
      std::fprintf (stderr, "bench-follow: the gradient does not show as drawn\n");
      return 1;
    }
  auto over_patches = [a, b] (int i) { return wobble (i % 2 ? b : a, i); };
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
        Held h = hold (s.binary, s.title, s.layout, a);
        if (!h.ok)
          {
            failed++;
            let_go (h);
            continue;
          }
        Stream p = stream (h.child.process.pid, stream_ms, over_patches);
        Stream d = stream (h.child.process.pid, stream_ms, along_gradient);
        // The preview ends on the colour under the sweep's last point.
        if (!bench::wait_for_pixel (h.preview,
                                    xdesk::gradient_colour (d.last.x - g.x, d.last.y - g.y), 3000))
          unfollowed++;
        s.patches.push_back (p.cpu_share);
        s.gradient.push_back (d.cpu_share);
        s.rates.push_back (p.rate);
        s.rates.push_back (d.rate);
        let_go (h);
      }

  std::vector<double> latencies_ms;
  double burst_rate = 0;
  int missed = 0;
  Held h = hold (binary, "Huevane", layout, a);
  for (int run = 0; h.ok && run < bursts; run++)
    {
      desk::move_pointer (a.x, a.y);
      if (!bench::wait_for_pixel (h.preview, colour_a, 3000))
        {
          missed++;
          continue;
        }
      g_usleep (100000);
      long long t0 = now_us ();
      for (int i = 0; i < burst - 1; i++)
        {
          xdesk::Point p = wobble (i % 2 ? a : b, i);
          desk::queue_motion (p.x, p.y);
        }
      desk::queue_motion (c.x, c.y);
      desk::sync ();
      long long t_end = now_us ();
      burst_rate = burst / ((t_end - t0) / 1e6);
      // From the burst's end until the preview shows the last event's colour.
      long long us = desk::microseconds_until (
          [&] { return desk::pixel_at (h.preview.x, h.preview.y) == colour_c; }, 3000, 100);
      if (us < 0)
        {
          missed++;
          continue;
        }
      latencies_ms.push_back (us / 1000.0);
    }
  if (!h.ok)
    failed++;
  let_go (h);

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
