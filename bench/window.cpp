// The program's real window inside a benchmark process, and the results table.
#include "window.h"
#include "desktop.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/state.h"
#include "app/window.h"
#include "display.h"
#include "files.h"
#include "floor.h"
#include "waiting.h"

namespace bench
{

namespace
{

// Builds the program's window and floor windows inside this process, waits until they are drawn,
// and times calls against them. The program's window lives in the global state record, so an open
// must be matched by a close before the next one; learn_layout does both itself and must not run
// while that window is open. Floor windows have records of their own and can stand beside it.
GtkApplication *app = nullptr;
std::unique_ptr<desk::TempHome> window_home;

// One application object serves every window this process builds: a second one in the same
// process failed to register.
GtkApplication *
application ()
{
  if (!app)
    {
      app = gtk_application_new ("io.github.huevane.HuevaneBench", G_APPLICATION_NON_UNIQUE);
      // Nothing here runs the application's own main loop, so registering, which emits its startup
      // signal, is done by hand before a window is added.
      g_application_register (G_APPLICATION (app), nullptr, nullptr);
    }
  return app;
}

// Waits until the window is viewable (and active, when asked), then lets its first frames be
// drawn.
void
wait_drawn (GtkWidget *window, bool active)
{
  // The awaited window belongs to this very process: unless its events are handled during the
  // waits, it is never mapped or drawn.
  desk::run_while_waiting ([] {
    gdk_display_sync (gdk_display_get_default ());
    iterate ();
  });
  desk::wait_until ([window, active] {
    // The GdkWindow is null until the widget is realised.
    GdkWindow *w = gtk_widget_get_window (window);
    return w && gdk_window_is_viewable (w)
           && (!active || gtk_window_is_active (GTK_WINDOW (window)));
  });
  desk::run_for (200);
  desk::run_while_waiting (nullptr);
}

Layout
layout_of (GtkWidget *preview, GtkWidget *eyedropper, GtkWidget *entry_r, GtkWidget *swatch_first,
           GtkWidget *swatch_last)
{
  return { centre_in_window (preview), centre_in_window (eyedropper), centre_in_window (entry_r),
           centre_in_window (swatch_first), centre_in_window (swatch_last) };
}

} // namespace

void
iterate ()
{
  while (g_main_context_pending (nullptr))
    g_main_context_iteration (nullptr, FALSE);
}

void
open_window ()
{
  window_home = std::make_unique<desk::TempHome> ();
  activate (application (), nullptr);
  wait_drawn (state.window, true);
}

void
close_window ()
{
  gtk_widget_destroy (state.window);
  gdk_display_sync (gdk_display_get_default ());
  // Pending teardown work runs while the record and the temporary home still exist.
  iterate ();
  // The record holds one window: the next open builds a new one.
  state = AppState{};
  window_home.reset ();
}

xdesk::Point
centre_in_window (GtkWidget *widget)
{
  GtkAllocation a;
  gtk_widget_get_allocation (widget, &a);
  int x = 0, y = 0;
  // Translating the widget's own 0,0 gives its place in the toplevel. A widget at 30,40 of size
  // 101 × 20 has its centre at 80,50.
  gtk_widget_translate_coordinates (widget, gtk_widget_get_toplevel (widget), 0, 0, &x, &y);
  return { x + a.width / 2, y + a.height / 2 };
}

Layout
learn_layout ()
{
  open_window ();
  Layout l = layout_of (state.preview_area, state.eyedropper_button, state.entry_r,
                        state.swatch_buttons.front (), state.swatch_buttons.back ());
  close_window ();
  return l;
}

floor_ref::Window *
open_floor_window (const char *title)
{
  floor_ref::Window *w = floor_ref::build (application (), title);
  // Activation is not awaited, as another window may hold the focus.
  wait_drawn (w->window, false);
  return w;
}

void
close_floor_window (floor_ref::Window *w)
{
  gtk_widget_destroy (w->window);
  gdk_display_sync (gdk_display_get_default ());
  iterate ();
  // Destroying the window leaves this record, which the caller hands over here; w is invalid
  // afterwards.
  delete w;
}

Layout
learn_floor_layout ()
{
  floor_ref::Window *w = open_floor_window ("Huevane floor layout");
  Layout l = layout_of (w->preview_area, w->eyedropper_button, w->entry_r,
                        w->swatch_buttons.front (), w->swatch_buttons.back ());
  close_floor_window (w);
  return l;
}

void
row (const std::string &figure, const std::string &measured, const std::string &reference,
     double ratio, const std::string &goal, std::optional<bool> met)
{
  std::printf ("| %s | %s | %s | %.2f | %s | %s |\n", figure.c_str (), measured.c_str (),
               reference.c_str (), ratio, goal.c_str (),
               !met   ? "—"
               : *met ? "yes"
                      : "no");
  std::fflush (stdout);
}

double
median (std::vector<double> v)
{
  if (v.empty ())
    return 0;
  std::sort (v.begin (), v.end ());
  size_t n = v.size ();
  // 7, 1, 4 gives 4; 1, 4, 7, 10 gives 5.5.
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

Round
run_round (int n, const xdesk::Point targets[2], const Rgb colours[2],
           const std::function<void ()> &call, const std::function<Rgb ()> &result)
{
  Round r;
  long long total = 0;
  for (int i = 0; i < n; i++)
    {
      desktop::move_pointer (targets[i % 2].x, targets[i % 2].y);
      iterate ();
      long long t0 = now_us ();
      call ();
      total += now_us () - t0;
      if (!(result () == colours[i % 2]))
        r.wrong++;
    }
  r.us_per_call = static_cast<double> (total) / n;
  return r;
}

} // namespace bench
