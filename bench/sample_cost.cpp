// Cost of one sample: sample_colour_at_pointer with its whole refresh chain, against the floor
// that the design sets (floor.h: the same widget tree running just the chain the design
// requires) and, for information, against the bare read every sample starts with (the pointer
// position plus a 1 × 1 read of the root window). A third window, the floor with the
// program's own accessible names given to its widgets, tells what the names cost. All on the
// same display, with the pointer alternating between two patches so that every sample
// changes the colour.
//
// Timed is the call alone. Between calls (untimed) the toolkit handles whatever it has
// pending, so each call starts from a settled window, as a motion event does. The frame the
// call asks for is drawn later by the frame clock, at most once per frame however many samples
// come; its cost is timed apart, in a further row, by drawing it at once after each call.
//
//   bench-sample-cost [CALLS [ROUNDS [program|floor|named]]]
// With a third argument only that one window is built and sampled (for profiling).
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "accessible_text.h"
#include "app/state.h"
#include "display.h"
#include "editor/channels.h"
#include "floor.h"
#include "program.h"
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
  if (std::optional<Rgb> c = floor_ref::root_pixel (display, x, y))
    bare_result = *c;
}

// The names and descriptions the program gives its widgets where it builds them, given to a
// floor window's widgets the same way: kept on each widget until its accessible is made.
void
name_as_the_program_does (floor_ref::Window *w)
{
  const std::pair<GtkWidget *, const char *> names[] = {
    { w->preview_area, "Colour preview" },
    { w->rgb_copy_button, "Copy RGB value" },
    { w->hex_copy_button, "Copy hex value" },
    { w->slider_r, "Red" },
    { w->slider_g, "Green" },
    { w->slider_b, "Blue" },
    { w->entry_r, "Red" },
    { w->entry_g, "Green" },
    { w->entry_b, "Blue" },
    { w->rgb_output, "RGB value" },
    { w->hex_output, "Hex value" },
  };
  for (const auto &[widget, name] : names)
    set_accessible_name (widget, name);
  for (size_t i = 0; i < w->swatch_buttons.size (); i++)
    {
      set_accessible_name (w->swatch_buttons[i], ("Swatch " + std::to_string (i + 1)).c_str ());
      set_accessible_description (w->swatch_buttons[i], "127,127,127");
    }
}

int preview_draws = 0;

gboolean
count_draw (GtkWidget *, cairo_t *, gpointer)
{
  preview_draws++;
  return FALSE;
}

// Draws what is queued now in window, as the frame clock would at the next frame.
void
draw_now (GtkWidget *window)
{
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gdk_window_process_updates (gtk_widget_get_window (window), TRUE);
  G_GNUC_END_IGNORE_DEPRECATIONS
  gdk_display_sync (gdk_display_get_default ());
}

std::string
us (double v)
{
  char buf[64];
  std::snprintf (buf, sizeof buf, "%.0f µs", v);
  return buf;
}

// One window to sample, with its rounds' medians.
struct Subject
{
  std::string name;
  GtkWidget *window = nullptr;
  std::function<void ()> call;
  std::function<Rgb ()> result;
  std::vector<double> us, drawn_us;
};

} // namespace

int
main (int argc, char **argv)
{
  gtk_init (&argc, &argv);
  int n = argc > 1 ? std::atoi (argv[1]) : 500;
  int rounds = argc > 2 ? std::atoi (argv[2]) : 7;
  std::string only = argc > 3 ? argv[3] : "";

  const xdesk::Point targets[2]
      = { xdesk::add_patch (800, 100, 200, colour_a), xdesk::add_patch (800, 400, 200, colour_b) };
  const Rgb colours[2] = { colour_a, colour_b };

  std::vector<Subject> subjects;
  bool program_open = false;
  floor_ref::Window *plain = nullptr, *named = nullptr;
  if (only.empty () || only == "program")
    {
      bench::open_window ();
      program_open = true;
      g_signal_connect (state.preview_area, "draw", G_CALLBACK (count_draw), nullptr);
      subjects.push_back ({ "program",
                            state.window,
                            [] { sample_colour_at_pointer (); },
                            [] { return current_colour (); },
                            {},
                            {} });
    }
  if (only.empty () || only == "floor")
    {
      plain = bench::open_floor_window ("Huevane floor");
      subjects.push_back ({ "floor",
                            plain->window,
                            [plain] { floor_ref::sample_colour_at_pointer (plain); },
                            [plain] { return floor_ref::current_colour (plain); },
                            {},
                            {} });
    }
  if (only.empty () || only == "named")
    {
      named = bench::open_floor_window ("Huevane floor with names");
      name_as_the_program_does (named);
      subjects.push_back ({ "named floor",
                            named->window,
                            [named] { floor_ref::sample_colour_at_pointer (named); },
                            [named] { return floor_ref::current_colour (named); },
                            {},
                            {} });
    }
  if (subjects.empty ())
    {
      std::fprintf (stderr, "usage: bench-sample-cost [CALLS [ROUNDS [program|floor|named]]]\n");
      return 2;
    }
  // The windows may have come up over the patches.
  xdesk::raise_patches ();

  auto bare_colour = [] { return bare_result; };
  // One warm-up round each, then the rounds interleaved so that drift hits all alike.
  if (only.empty ())
    bench::run_round (n / 5, targets, colours, bare_read, bare_colour);
  for (Subject &s : subjects)
    bench::run_round (n / 5, targets, colours, s.call, s.result);
  std::vector<double> bare_us;
  int wrong = 0;
  int draws = 0, drawn_calls = 0;
  for (int i = 0; i < rounds; i++)
    {
      if (only.empty ())
        {
          bench::Round b = bench::run_round (n, targets, colours, bare_read, bare_colour);
          bare_us.push_back (b.us_per_call);
          wrong += b.wrong;
        }
      for (Subject &s : subjects)
        {
          bench::Round r = bench::run_round (n, targets, colours, s.call, s.result);
          s.us.push_back (r.us_per_call);
          wrong += r.wrong;
        }
      if (!only.empty ())
        continue;
      for (Subject &s : subjects)
        {
          int before = preview_draws;
          GtkWidget *window = s.window;
          auto call = s.call;
          bench::Round d = bench::run_round (
              n / 5, targets, colours,
              [call, window] {
                call ();
                draw_now (window);
              },
              s.result);
          if (s.name == "program")
            {
              draws += preview_draws - before;
              drawn_calls += n / 5;
            }
          s.drawn_us.push_back (d.us_per_call);
          wrong += d.wrong;
        }
    }

  int calls = n / 5 + rounds * n;
  std::printf ("sample-cost: %d calls of each sampling function in all; %d rounds of %d calls;",
               calls, rounds, n);
  if (only.empty ())
    std::printf (" bare %.1f µs;", bench::median (bare_us));
  for (const Subject &s : subjects)
    {
      std::printf (" %s %.1f µs", s.name.c_str (), bench::median (s.us));
      if (!s.drawn_us.empty ())
        std::printf (" (%.1f µs with its frame)", bench::median (s.drawn_us));
      std::printf (";");
    }
  std::printf (" %d samples read a wrong colour", wrong);
  if (only.empty ())
    std::printf ("; %d of %d forced frames drew the program's preview", draws, drawn_calls);
  std::printf ("\n");

  if (only.empty ())
    {
      double bare = bench::median (bare_us);
      double prog = bench::median (subjects[0].us), flo = bench::median (subjects[1].us),
             nam = bench::median (subjects[2].us);
      double prog_drawn = bench::median (subjects[0].drawn_us),
             flo_drawn = bench::median (subjects[1].drawn_us);
      bench::row ("Per-sample cost (sample_colour_at_pointer, whole refresh chain)", us (prog),
                  us (flo) + " (floor)", prog / flo, "≤ 1.05", prog / flo <= 1.05 && wrong == 0);
      bench::row ("Per-sample cost against the bare read (for information)", us (prog),
                  us (bare) + " (bare read)", prog / bare, "—", std::nullopt);
      bench::row ("Accessible names, per sample: the floor with the program's names (for "
                  "information)",
                  us (nam) + bench::format (" (%+.0f µs)", nam - flo), us (flo) + " (floor)",
                  nam / flo, "—", std::nullopt);
      bench::row ("Per-sample cost with its frame drawn at once (for information)", us (prog_drawn),
                  us (flo_drawn) + " (floor, its frame drawn too)", prog_drawn / flo_drawn, "—",
                  std::nullopt);
    }

  if (named)
    bench::close_floor_window (named);
  if (plain)
    bench::close_floor_window (plain);
  if (program_open)
    bench::close_window ();
  return wrong == 0 ? 0 : 1;
}
