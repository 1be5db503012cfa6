// The program's real window inside a benchmark process, and the results table.
#include "window.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/state.h"
#include "app/window.h"

namespace bench
{

namespace
{

GtkApplication *app = nullptr;
std::string window_home;

} // namespace

std::string
make_home ()
{
  gchar *dir = g_dir_make_tmp ("huevane-bench-XXXXXX", nullptr);
  std::string home = dir;
  g_free (dir);
  return home;
}

void
remove_home (const std::string &home)
{
  gchar *argv[] = { const_cast<gchar *> ("rm"), const_cast<gchar *> ("-rf"),
                    const_cast<gchar *> (home.c_str ()), nullptr };
  g_spawn_sync (nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, nullptr,
                nullptr, nullptr);
}

void
iterate ()
{
  while (g_main_context_pending (nullptr))
    g_main_context_iteration (nullptr, FALSE);
}

void
open_window ()
{
  window_home = make_home ();
  g_setenv ("HOME", window_home.c_str (), TRUE);
  app = gtk_application_new ("io.github.huevane.HuevaneBench", G_APPLICATION_NON_UNIQUE);
  g_application_register (G_APPLICATION (app), nullptr, nullptr);
  activate (app, nullptr);
  long long end = now_us () + 10000000;
  while (now_us () < end)
    {
      gdk_display_sync (gdk_display_get_default ());
      iterate ();
      GdkWindow *w = gtk_widget_get_window (state.window);
      if (w && gdk_window_is_viewable (w) && gtk_window_is_active (GTK_WINDOW (state.window)))
        break;
      g_usleep (2000);
    }
  // Let the first frames be drawn.
  end = now_us () + 200000;
  while (now_us () < end)
    {
      iterate ();
      g_usleep (1000);
    }
}

void
close_window ()
{
  gtk_widget_destroy (state.window);
  gdk_display_sync (gdk_display_get_default ());
  iterate ();
  g_object_unref (app);
  app = nullptr;
  remove_home (window_home);
}

xdesk::Point
centre_in_window (GtkWidget *widget)
{
  GtkAllocation a;
  gtk_widget_get_allocation (widget, &a);
  int x = 0, y = 0;
  gtk_widget_translate_coordinates (widget, gtk_widget_get_toplevel (widget), 0, 0, &x, &y);
  return { x + a.width / 2, y + a.height / 2 };
}

Layout
learn_layout ()
{
  open_window ();
  Layout l{ centre_in_window (state.preview_area), centre_in_window (state.eyedropper_button),
            centre_in_window (state.entry_r), centre_in_window (state.swatch_buttons.front ()),
            centre_in_window (state.swatch_buttons.back ()) };
  close_window ();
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
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace bench
