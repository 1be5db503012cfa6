// A program with its eyedropper held, fed a steady stream of pointer motion from outside.
#include "held.h"
#include "desktop.h"

#include <cstdio>
#include <ctime>
#include <glib.h>
#include <unistd.h>

#include "display.h"

namespace bench
{

namespace
{

// The deadline is absolute, so a sleep cut short by a signal is taken up again without growing
// longer.
void
sleep_until (const timespec &t)
{
  while (clock_nanosleep (CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) != 0)
    ;
}

// Keeps tv_nsec below one second, as clock_nanosleep demands: 999500000 plus 1000000 becomes
// 500000 with a second carried.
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

} // namespace

// Halving i gives each of two alternating patches a fresh point per visit. Offsets run from -8 to
// 7 across and -4 to 3 down, repeating after 32 events.
xdesk::Point
wobble (xdesk::Point p, int i)
{
  return { p.x + (i / 2) % 16 - 8, p.y + (i / 2) % 8 - 4 };
}

Held
hold (const std::string &binary, const std::string &title, const Layout &layout, xdesk::Point over,
      Rgb colour)
{
  Held h{ start ({ binary }), {} };
  xdesk::Point origin;
  if (!wait_for_window (title, origin))
    {
      std::fprintf (stderr, "bench: the window \"%s\" never appeared\n", title.c_str ());
      return h;
    }
  xdesk::raise_patches ();
  h.preview = { origin.x + layout.preview.x, origin.y + layout.preview.y };
  xdesk::Point button{ origin.x + layout.eyedropper.x, origin.y + layout.eyedropper.y };
  bool ok = wait_for_pixel (h.preview, { 128, 128, 128 }, 10000);
  desktop::move_pointer (button.x, button.y);
  g_usleep (200000);
  desktop::press_button (1);
  g_usleep (100000);
  desktop::move_pointer (over.x, over.y);
  h.ok = ok && wait_for_pixel (h.preview, colour, 3000);
  if (!h.ok)
    std::fprintf (stderr, "bench: the held eyedropper of \"%s\" does not show the colour\n",
                  title.c_str ());
  return h;
}

void
let_go (Held &h)
{
  desktop::release_button (1);
  stop (h.child);
}

Stream
stream (int pid, int ms, const std::function<xdesk::Point (int)> &path)
{
  static const long ticks_per_s = sysconf (_SC_CLK_TCK);
  static const int server = desk::x_server_pid ();
  Stream s;
  desktop::move_pointer (path (0).x, path (0).y);
  g_usleep (300000);
  long long cpu0 = cpu_ticks (pid), server0 = server > 0 ? cpu_ticks (server) : -1;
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
  long long cpu1 = cpu_ticks (pid), server1 = server > 0 ? cpu_ticks (server) : -1;
  double wall_s = (t1 - t0) / 1e6;
  s.cpu_share = static_cast<double> (cpu1 - cpu0) / ticks_per_s / wall_s;
  s.server_share = server0 >= 0 && server1 >= 0
                       ? static_cast<double> (server1 - server0) / ticks_per_s / wall_s
                       : -1;
  s.rate = sent / wall_s;
  return s;
}

} // namespace bench
