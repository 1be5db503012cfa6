// The floor as a program of its own, for the benchmarks that start a process: a unique
// application, like the program, that builds one floor window titled "Huevane floor".
#include "floor.h"

namespace
{

void
activate (GtkApplication *app, gpointer)
{
  static floor_ref::Window *window = nullptr;
  if (window)
    gtk_window_present (GTK_WINDOW (window->window));
  else
    window = floor_ref::build (app, "Huevane floor");
}

} // namespace

int
main (int argc, char **argv)
{
#if GLIB_CHECK_VERSION(2, 74, 0)
  GtkApplication *app
      = gtk_application_new ("io.github.huevane.BenchFloor", G_APPLICATION_DEFAULT_FLAGS);
#else
  GtkApplication *app
      = gtk_application_new ("io.github.huevane.BenchFloor", G_APPLICATION_FLAGS_NONE);
#endif
  g_signal_connect (app, "activate", G_CALLBACK (activate), nullptr);
  int status = g_application_run (G_APPLICATION (app), argc, argv);
  g_object_unref (app);
  return status;
}
