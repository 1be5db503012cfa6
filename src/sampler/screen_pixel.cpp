// One device pixel of the screen, read back from the root window.
#include "sampler/screen_pixel.h"

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include "sampler/pixel_colour.h"

namespace
{

#ifdef GDK_WINDOWING_X11
// The toolkit's own read copies the whole screen for every pixel; this asks for just the one.
// Only a true-colour visual is read here: its masks say all there is to the pixel value.
bool
read_x11_pixel (GdkWindow *root, int x, int y, std::optional<Rgb> &colour)
{
  GdkDisplay *display = gdk_window_get_display (root);
  if (!GDK_IS_X11_DISPLAY (display))
    return false;
  Display *xdisplay = GDK_DISPLAY_XDISPLAY (display);
  Visual *visual = gdk_x11_visual_get_xvisual (gdk_window_get_visual (root));
  if (visual->c_class != TrueColor)
    return false;
  // A pixel outside the root (a screen shrunk since the pointer was asked) is an X error:
  // trapped, and the read yields nothing.
  gdk_x11_display_error_trap_push (display);
  XImage *image = XGetImage (xdisplay, GDK_WINDOW_XID (root), x, y, 1, 1, AllPlanes, ZPixmap);
  // The image's reply ends the request: no round trip more is needed to learn of an error.
  gdk_x11_display_error_trap_pop_ignored (display);
  if (!image)
    return true;
  colour = colour_from_pixel (XGetPixel (image, 0, 0),
                              { visual->red_mask, visual->green_mask, visual->blue_mask });
  XDestroyImage (image);
  return true;
}
#endif

// A 1 × 1 read of a scaled root window gives the scale × scale block of device pixels that
// holds the pixel.
std::optional<Rgb>
read_toolkit_pixel (GdkWindow *root, DevicePixel x, DevicePixel y)
{
  GdkPixbuf *pixbuf = gdk_pixbuf_get_from_window (root, x.block, y.block, 1, 1);
  if (!pixbuf)
    return std::nullopt;
  const guchar *pixel = gdk_pixbuf_get_pixels (pixbuf);
  if (x.offset > 0 || y.offset > 0)
    {
      int column = MIN (x.offset, gdk_pixbuf_get_width (pixbuf) - 1);
      int row = MIN (y.offset, gdk_pixbuf_get_height (pixbuf) - 1);
      pixel
          += row * gdk_pixbuf_get_rowstride (pixbuf) + column * gdk_pixbuf_get_n_channels (pixbuf);
    }
  Rgb colour{ pixel[0], pixel[1], pixel[2] };
  g_object_unref (pixbuf);
  return colour;
}

} // namespace

std::optional<Rgb>
root_pixel_at (GdkWindow *root, DevicePixel x, DevicePixel y, int scale)
{
#ifdef GDK_WINDOWING_X11
  std::optional<Rgb> colour;
  if (read_x11_pixel (root, x.block * scale + x.offset, y.block * scale + y.offset, colour))
    return colour;
#else
  (void)scale;
#endif
  return read_toolkit_pixel (root, x, y);
}
