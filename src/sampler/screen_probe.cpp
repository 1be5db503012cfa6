// Whether the display gives back the pixels of the root window.
#include "sampler/screen_probe.h"

#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

namespace
{

bool
probe ()
{
#ifdef GDK_WINDOWING_X11
  GdkDisplay *display = gdk_display_get_default ();
  if (GDK_IS_X11_DISPLAY (display))
    {
      // The toolkit's own read hides a refused read (Xwayland's BadMatch) behind a black pixel,
      // so ask the server directly and look at the error.
      Display *xdisplay = GDK_DISPLAY_XDISPLAY (display);
      Window root
          = GDK_WINDOW_XID (gdk_screen_get_root_window (gdk_display_get_default_screen (display)));
      gdk_x11_display_error_trap_push (display);
      XImage *image = XGetImage (xdisplay, root, 0, 0, 1, 1, AllPlanes, ZPixmap);
      gint error = gdk_x11_display_error_trap_pop (display);
      if (image)
        XDestroyImage (image);
      return image && error == 0;
    }
#endif
  // A Wayland compositor gives no client the screen's pixels.
  return false;
}

} // namespace

bool
root_window_readable ()
{
  static const bool readable = probe ();
  return readable;
}
