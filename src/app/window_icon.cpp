// The window's icon, built into the program.
#include "app/window_icon.h"

#include "window_icon_pixels.h"

void
set_window_icon (GtkWindow *window)
{
  GList *images = nullptr;
  for (const WindowIconImage &image : window_icon_images)
    {
      // The pixbuf reads the built-in pixels in place; the window keeps it.
      GdkPixbuf *pixbuf
          = gdk_pixbuf_new_from_data (image.rgba, GDK_COLORSPACE_RGB, TRUE, 8, image.size,
                                      image.size, image.size * 4, nullptr, nullptr);
      images = g_list_append (images, pixbuf);
    }
  gtk_window_set_icon_list (window, images);
  g_list_free_full (images, g_object_unref);
}
