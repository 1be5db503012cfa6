// What a sample costs on this screen, for scripts/bench.sh to set against the same on the
// smallest screen: a read that copies the whole screen costs more on a larger one, one that
// reads a pixel does not. The X server does that work, so its CPU (/proc/<pid>/stat) is counted
// beside the program's.
//
// Per sample: sample_colour_at_pointer with its whole refresh chain in the program's window in
// this process, the pointer alternating between two patches; the time of the call (the read
// waits for the server's answer), and the CPU of this process and of the X server over the
// rounds, per call, with the frames drawn between calls. Following: the real binary with its
// eyedropper held over the two patches and a stream of about 1000 events a second; the
// share of a core that it and the X server use.
//
//   bench-screen-size PROGRAM [CALLS [ROUNDS [STREAM_MS [STREAMS]]]]
//
// Prints one line: "screen-size WxH: sample_us A program_cpu_us B server_cpu_us C
// follow_program D follow_server E wrong F" (shares of a core in %).
#include <X11/Xlib.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/state.h"
#include "display.h"
#include "editor/channels.h"
#include "editor/current_colour.h"
#include "held.h"
#include "program.h"
#include "sampler/pointer_sample.h"
#include "window.h"
#include "xdesk.h"

namespace
{

constexpr Rgb colour_a{ 200, 30, 40 };
constexpr Rgb colour_b{ 20, 160, 220 };

} // namespace

int
main (int argc, char **argv)
{
  gtk_init (&argc, &argv);
  if (argc < 2)
    {
      std::fprintf (stderr,
                    "usage: bench-screen-size PROGRAM [CALLS [ROUNDS [STREAM_MS [STREAMS]]]]\n");
      return 2;
    }
  const std::string binary = argv[1];
  int n = argc > 2 ? std::atoi (argv[2]) : 1000;
  int rounds = argc > 3 ? std::atoi (argv[3]) : 5;
  int stream_ms = argc > 4 ? std::atoi (argv[4]) : 3000;
  int streams = argc > 5 ? std::atoi (argv[5]) : 3;
  const long ticks_per_s = sysconf (_SC_CLK_TCK);
  const int server = desk::x_server_pid ();
  if (server <= 0)
    {
      std::fprintf (stderr, "bench-screen-size: cannot tell the X server's process\n");
      return 1;
    }

  const bench::Layout layout = bench::learn_layout ();
  const xdesk::Point targets[2]
      = { xdesk::add_patch (800, 100, 200, colour_a), xdesk::add_patch (800, 400, 200, colour_b) };
  const Rgb colours[2] = { colour_a, colour_b };

  bench::open_window ();
  xdesk::raise_patches ();
  auto sample = [] { sample_colour_at_pointer (); };
  auto result = [] { return current_colour (); };
  bench::run_round (n / 5, targets, colours, sample, result);
  int wrong = 0;
  std::vector<double> us;
  long long self0 = bench::cpu_ticks (getpid ()), server0 = bench::cpu_ticks (server);
  for (int r = 0; r < rounds; r++)
    {
      bench::Round round = bench::run_round (n, targets, colours, sample, result);
      us.push_back (round.us_per_call);
      wrong += round.wrong;
    }
  long long self1 = bench::cpu_ticks (getpid ()), server1 = bench::cpu_ticks (server);
  bench::close_window ();
  const double calls = static_cast<double> (n) * rounds;
  double self_us = static_cast<double> (self1 - self0) * 1e6 / ticks_per_s / calls;
  double server_us = static_cast<double> (server1 - server0) * 1e6 / ticks_per_s / calls;

  std::vector<double> program_shares, server_shares;
  auto over_patches
      = [&targets] (int i) { return bench::wobble (i % 2 ? targets[1] : targets[0], i); };
  for (int s = 0; s < streams; s++)
    {
      bench::Held h = bench::hold (binary, "Huevane", layout, targets[0], colour_a);
      if (!h.ok)
        {
          wrong++;
          bench::let_go (h);
          continue;
        }
      bench::Stream st = bench::stream (h.child.process.pid, stream_ms, over_patches);
      program_shares.push_back (st.cpu_share * 100);
      server_shares.push_back (st.server_share * 100);
      bench::let_go (h);
    }

  Display *d = desk::display ();
  std::printf ("screen-size %dx%d: sample_us %.1f program_cpu_us %.1f server_cpu_us %.1f "
               "follow_program %.2f follow_server %.2f wrong %d\n",
               DisplayWidth (d, DefaultScreen (d)), DisplayHeight (d, DefaultScreen (d)),
               bench::median (us), self_us, server_us, bench::median (program_shares),
               bench::median (server_shares), wrong);
  return wrong == 0 ? 0 : 1;
}
