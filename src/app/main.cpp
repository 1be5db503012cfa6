// Huevane: a small always-on-top colour picker.
#include <gtk/gtk.h>

#include "app/window.h"

int
main (int argc, char **argv)
{
  // The desktop finds the window's launcher and icon by its desktop entry's name: Wayland's
  // app_id and the first half of X11's WM_CLASS are this name.
  g_set_prgname (app_id);
#if GLIB_CHECK_VERSION(2, 74, 0)
  GtkApplication *app = gtk_application_new (app_id, G_APPLICATION_DEFAULT_FLAGS);
#else
  GtkApplication *app = gtk_application_new (app_id, G_APPLICATION_FLAGS_NONE);
#endif
  g_signal_connect (app, "activate", G_CALLBACK (activate), nullptr);
  int status = g_application_run (G_APPLICATION (app), argc, argv);
  g_object_unref (app);
  return status;
}
