// Huevane: a small always-on-top colour picker.
#include <gtk/gtk.h>

#include "app/window.h"

namespace
{

// Keep-above reaches the window manager only through X11 (a Wayland window has no way to ask
// for it), so where an X display is there, Xwayland too, the toolkit tries X11 first. A
// GDK_BACKEND of the user's own still decides; without an X display the session's own backend
// is used.
void
prefer_x11 ()
{
  const char *x_display = g_getenv ("DISPLAY");
  if (!g_getenv ("GDK_BACKEND") && x_display && *x_display)
    gdk_set_allowed_backends ("x11,*");
}

} // namespace

int
main (int argc, char **argv)
{
  prefer_x11 ();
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
