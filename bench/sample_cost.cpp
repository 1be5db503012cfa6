// Cost of one sample: sample_colour_at_pointer with its whole refresh chain, against the bare
// read it starts with (the pointer position plus a 1 × 1 read of the root window), on the same
// display, with the pointer alternating between two patches so that every sample changes the
// colour.
//
// Timed is the call alone. Between calls (untimed) the toolkit handles whatever it has
// pending, so each call starts from a settled window, as a motion event does. The frame the
// call asks for is drawn later by the frame clock, at most once per frame however many samples
// come; its cost is timed apart, in a second row, by drawing it at once after each call.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/state.h"
#include "editor/channels.h"
#include "sampler/eyedropper.h"
#include "window.h"
#include "xdesk.h"

namespace
{

constexpr Rgb colour_a{ 200, 30, 40 };
constexpr Rgb colour_b{ 20, 160, 220 };

Rgb bare_result;

// What every sample starts with, and nothing more.
void
bare_read ()
{
  GdkDisplay *display = gdk_display_get_default ();
  GdkDevice *pointer = gdk_seat_get_pointer (gdk_display_get_default_seat (display));
  int x, y;
  gdk_device_get_position (pointer, nullptr, &x, &y);
  GdkWindow *root = gdk_screen_get_root_window (gdk_display_get_default_screen (display));
  GdkPixbuf *pixbuf = gdk_pixbuf_get_from_window (root, x, y, 1, 1);
  if (!pixbuf)
    return;
  const guchar *p = gdk_pixbuf_get_pixels (pixbuf);
  bare_result = { p[0], p[1], p[2] };
  g_object_unref (pixbuf);
}

int preview_draws = 0;

gboolean
count_draw (GtkWidget *, cairo_t *, gpointer)
{
  preview_draws++;
  return FALSE;
}

// Draws what is queued now, as the frame clock would at the next frame.
void
draw_now ()
{
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gdk_window_process_updates (gtk_widget_get_window (state.window), TRUE);
  G_GNUC_END_IGNORE_DEPRECATIONS
  gdk_display_sync (gdk_display_get_default ());
}

struct Round
{
  double us_per_call = 0;
  int wrong = 0;
};

Round
run_round (int n, const xdesk::Point targets[2], const Rgb colours[2],
           const std::function<void ()> &call, const std::function<Rgb ()> &result)
{
  Round r;
  long long total = 0;
  for (int i = 0; i < n; i++)
    {
      desk::move_pointer (targets[i % 2].x, targets[i % 2].y);
      bench::iterate ();
      long long t0 = now_us ();
      call ();
      total += now_us () - t0;
      if (!(result () == colours[i % 2]))
        r.wrong++;
    }
  r.us_per_call = static_cast<double> (total) / n;
  return r;
}

std::string
us (double v)
{
  char buf[64];
  std::snprintf (buf, sizeof buf, "%.0f µs", v);
  return buf;
}

} // namespace

int
main (int argc, char **argv)
{
  gtk_init (&argc, &argv);
  int n = argc > 1 ? std::atoi (argv[1]) : 500;
  int rounds = argc > 2 ? std::atoi (argv[2]) : 7;

  const xdesk::Point targets[2]
      = { xdesk::add_patch (800, 100, 200, colour_a), xdesk::add_patch (800, 400, 200, colour_b) };
  const Rgb colours[2] = { colour_a, colour_b };
  bench::open_window ();
  g_signal_connect (state.preview_area, "draw", G_CALLBACK (count_draw), nullptr);

  auto bare = [] { bare_read (); };
  auto bare_colour = [] { return bare_result; };
  auto sample = [] { sample_colour_at_pointer (); };
  auto sample_and_draw = [] {
    sample_colour_at_pointer ();
    draw_now ();
  };
  auto program_colour = [] { return current_colour (); };

  // One warm-up round each, then the rounds interleaved so that drift hits all alike.
  run_round (n / 5, targets, colours, bare, bare_colour);
  run_round (n / 5, targets, colours, sample, program_colour);
  std::vector<double> bare_us, sample_us, drawn_us;
  int wrong = 0;
  int draws_before = 0, drawn_calls = 0;
  for (int i = 0; i < rounds; i++)
    {
      Round b = run_round (n, targets, colours, bare, bare_colour);
      Round s = run_round (n, targets, colours, sample, program_colour);
      int before = preview_draws;
      Round d = run_round (n / 5, targets, colours, sample_and_draw, program_colour);
      draws_before += preview_draws - before;
      drawn_calls += n / 5;
      bare_us.push_back (b.us_per_call);
      sample_us.push_back (s.us_per_call);
      drawn_us.push_back (d.us_per_call);
      wrong += b.wrong + s.wrong + d.wrong;
    }
  double bare_median = bench::median (bare_us);
  double sample_median = bench::median (sample_us);
  double drawn_median = bench::median (drawn_us);
  std::printf ("sample-cost: %d calls of sample_colour_at_pointer in all; %d rounds of %d calls; "
               "bare %.1f µs, sample %.1f µs, sample+draw "
               "%.1f µs (median per call); %d samples read a wrong colour; %d of %d forced "
               "frames drew the preview\n",
               n / 5 + rounds * (n + n / 5), rounds, n, bare_median, sample_median, drawn_median,
               wrong, draws_before, drawn_calls);
  double ratio = sample_median / bare_median;
  bench::row ("Per-sample cost (sample_colour_at_pointer, whole refresh chain)", us (sample_median),
              us (bare_median) + " (bare read)", ratio, "≤ 1.5", ratio <= 1.5 && wrong == 0);
  bench::row ("Per-sample cost with its frame drawn at once (for information)", us (drawn_median),
              us (bare_median) + " (bare read)", drawn_median / bare_median, "—", std::nullopt);
  bench::close_window ();
  return wrong == 0 ? 0 : 1;
}
