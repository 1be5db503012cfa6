// No growth: resident memory of the real window after 1 000 samples and after 100 000, with
// the pointer alternating between two patches so that every sample changes the colour and
// replaces the preview's style provider. The toolkit handles its pending work (frames
// included) after each sample, as it does between motion events. The resident size is that of
// this process, which holds the window and, as the first GTK program on its display, the
// toolkit's one-time GL probe as well; only the difference counts.
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "app/state.h"
#include "desktop.h"
#include "display.h"
#include "editor/channels.h"
#include "editor/current_colour.h"
#include "program.h"
#include "sampler/pointer_sample.h"
#include "window.h"
#include "xdesk.h"

int
main (int argc, char **argv)
{
  gtk_init (&argc, &argv);
  int total = argc > 1 ? std::atoi (argv[1]) : 100000;
  const int first = 1000;
  const Rgb colours[2] = { { 200, 30, 40 }, { 20, 160, 220 } };
  const xdesk::Point targets[2] = { xdesk::add_patch (800, 100, 200, colours[0]),
                                    xdesk::add_patch (800, 400, 200, colours[1]) };
  bench::open_window ();

  long rss_first = 0, rss_last = 0;
  int wrong = 0;
  long long t0 = now_us ();
  for (int i = 1; i <= total; i++)
    {
      desktop::move_pointer (targets[i % 2].x, targets[i % 2].y);
      sample_colour_at_pointer ();
      if (!(current_colour () == colours[i % 2]))
        wrong++;
      bench::iterate ();
      if (i == first)
        rss_first = bench::status_kb (getpid (), "VmRSS");
      if (i % 10000 == 0)
        std::printf ("growth: %d samples, VmRSS %ld kB\n", i,
                     bench::status_kb (getpid (), "VmRSS"));
    }
  rss_last = bench::status_kb (getpid (), "VmRSS");
  double seconds = (now_us () - t0) / 1e6;
  long grown = rss_last - rss_first;
  std::printf ("growth: %d samples in %.0f s; VmRSS %ld kB after %d, %ld kB after %d; %d samples "
               "read a wrong colour\n",
               total, seconds, rss_first, first, rss_last, total, wrong);
  bench::row (bench::format ("Resident memory growth, %d → %d samples", first, total),
              bench::format ("%+ld KiB", grown),
              bench::format ("%ld KiB at %d (bench process)", rss_first, first),
              static_cast<double> (rss_last) / rss_first, "growth < 1024 KiB",
              grown < 1024 && wrong == 0);
  bench::close_window ();
  return 0;
}
