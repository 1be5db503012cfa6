// The reference for start-up: a minimal GTK 3 program that creates and shows an application
// window with the same toolkit calls as the program, and nothing else. Given --label, the window
// holds one label as well, so that the toolkit's text stack (fontconfig, fonts, shaping) is
// loaded and drawn too: a second reference that tells that cost apart from the program's own.
#include <cstring>
#include <gtk/gtk.h>

static bool with_label = false;

static void
activate (GtkApplication *app, gpointer)
{
  GtkWidget *window = gtk_application_window_new (app);
  gtk_window_set_title (GTK_WINDOW (window), "Huevane reference");
  gtk_window_set_default_size (GTK_WINDOW (window), 400, 300);
  if (with_label)
    gtk_container_add (GTK_CONTAINER (window), gtk_label_new ("128,128,128"));
  gtk_widget_show_all (window);
}

int
main (int argc, char **argv)
{
  // The option is the reference's own; the application object sees no arguments.
  if (argc > 1 && std::strcmp (argv[1], "--label") == 0)
    {
      with_label = true;
      argc = 1;
    }
#if GLIB_CHECK_VERSION(2, 74, 0)
  GtkApplication *app
      = gtk_application_new ("io.github.huevane.BenchReference", G_APPLICATION_DEFAULT_FLAGS);
#else
  GtkApplication *app
      = gtk_application_new ("io.github.huevane.BenchReference", G_APPLICATION_FLAGS_NONE);
#endif
  g_signal_connect (app, "activate", G_CALLBACK (activate), nullptr);
  int status = g_application_run (G_APPLICATION (app), argc, argv);
  g_object_unref (app);
  return status;
}
