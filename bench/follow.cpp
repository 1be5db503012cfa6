// Following the pointer: the real binary with its eyedropper held, fed with XTest motion over
// patches of alternating colour. Measured from outside: the program's CPU time over a steady
// stream of about 1000 events a second (from /proc/<pid>/stat), and after a burst sent as fast
// as XTest allows, the time from the last event to the preview showing the colour under the
// pointer's final position (read from the screen).
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>
#include <vector>

#include "program.h"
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

} // namespace

int
main (int argc, char **argv)
{
  gtk_init (&argc, &argv);
  const char *binary = argc > 1 ? argv[1] : g_getenv ("HUEVANE_BINARY");
  if (!binary)
    {
      std::fprintf (stderr, "usage: bench-follow PROGRAM\n");
      return 2;
    }
  int stream_ms = argc > 2 ? std::atoi (argv[2]) : 4000;
  int runs = argc > 3 ? std::atoi (argv[3]) : 3;
  int burst = argc > 4 ? std::atoi (argv[4]) : 5000;
  // The wait for the next frame varies from burst to burst: many bursts give a steady median.
  int bursts = argc > 5 ? std::atoi (argv[5]) : 15;

  bench::Layout layout = bench::learn_layout ();
  xdesk::Point a = xdesk::add_patch (760, 100, 240, colour_a);
  xdesk::Point b = xdesk::add_patch (760, 400, 240, colour_b);
  xdesk::Point c = xdesk::add_patch (760, 700, 240, colour_c);

  bench::Child child = bench::start ({ binary });
  xdesk::Point origin;
  if (!bench::wait_for_window ("Huevane", origin))
    {
      std::fprintf (stderr, "bench-follow: the window never appeared\n");
      bench::stop (child);
      return 1;
    }
  xdesk::Point preview{ origin.x + layout.preview.x, origin.y + layout.preview.y };
  xdesk::Point button{ origin.x + layout.eyedropper.x, origin.y + layout.eyedropper.y };
  bool ok = bench::wait_for_pixel (preview, { 128, 128, 128 }, 10000);

  // Hold the eyedropper, and see it sample.
  desk::move_pointer (button.x, button.y);
  g_usleep (200000);
  desk::press_button (1);
  g_usleep (100000);
  desk::move_pointer (a.x, a.y);
  ok = ok && bench::wait_for_pixel (preview, colour_a, 3000);
  if (!ok)
    {
      std::fprintf (stderr, "bench-follow: the held eyedropper does not show the colour\n");
      desk::release_button (1);
      bench::stop (child);
      return 1;
    }

  long ticks_per_s = sysconf (_SC_CLK_TCK);
  std::vector<double> cpu_share, rates;
  for (int run = 0; run < runs; run++)
    {
      g_usleep (300000);
      long long cpu0 = bench::cpu_ticks (child.pid);
      long long t0 = now_us ();
      timespec next;
      clock_gettime (CLOCK_MONOTONIC, &next);
      int sent = 0;
      while (now_us () - t0 < stream_ms * 1000LL)
        {
          xdesk::Point p = wobble (sent % 2 ? b : a, sent);
          xdesk::send_motion (p.x, p.y);
          xdesk::flush ();
          sent++;
          advance (next, 1000000);
          sleep_until (next);
        }
      desk::sync ();
      long long t1 = now_us ();
      // What the last events asked for is handled within a few frames.
      g_usleep (100000);
      long long cpu1 = bench::cpu_ticks (child.pid);
      double cpu_s = static_cast<double> (cpu1 - cpu0) / ticks_per_s;
      double wall_s = (t1 - t0) / 1e6;
      cpu_share.push_back (cpu_s / wall_s);
      rates.push_back (sent / wall_s);
    }

  std::vector<double> latencies_ms;
  double burst_rate = 0;
  int missed = 0;
  for (int run = 0; run < bursts; run++)
    {
      desk::move_pointer (a.x, a.y);
      if (!bench::wait_for_pixel (preview, colour_a, 3000))
        {
          missed++;
          continue;
        }
      g_usleep (100000);
      long long t0 = now_us ();
      for (int i = 0; i < burst - 1; i++)
        {
          xdesk::Point p = wobble (i % 2 ? a : b, i);
          xdesk::send_motion (p.x, p.y);
        }
      xdesk::send_motion (c.x, c.y);
      desk::sync ();
      long long t_end = now_us ();
      burst_rate = burst / ((t_end - t0) / 1e6);
      if (!bench::wait_for_pixel (preview, colour_c, 3000))
        {
          missed++;
          continue;
        }
      latencies_ms.push_back ((now_us () - t_end) / 1000.0);
    }
  desk::release_button (1);
  bench::stop (child);

  double share = bench::median (cpu_share);
  double latency = bench::median (latencies_ms);
  double frame_ms = 1000.0 / 60;
  std::printf ("follow: stream %d ms x %d, %.0f events/s; CPU %.1f %% of one core (runs:",
               stream_ms, runs, bench::median (rates), share * 100);
  for (double s : cpu_share)
    std::printf (" %.1f", s * 100);
  std::printf (" %%); %d bursts of %d at %.0f events/s; readout after %.1f ms (runs:", bursts,
               burst, burst_rate, latency);
  for (double l : latencies_ms)
    std::printf (" %.1f", l);
  std::printf ("), %d bursts missed\n", missed);
  bench::row (bench::format ("CPU while following a %.0f events/s stream", bench::median (rates)),
              bench::format ("%.1f %% of a core", share * 100), "one core", share, "≤ 0.05",
              share <= 0.05);
  bench::row (bench::format ("Readout after a burst of %d events", burst),
              bench::format ("%.1f ms after the last event", latency),
              bench::format ("one frame, %.1f ms", frame_ms), latency / frame_ms, "≤ 1",
              missed == 0 && latency <= frame_ms);
  return 0;
}
