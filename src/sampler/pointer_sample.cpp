// The colour of the screen pixel under the pointer.
#include "sampler/pointer_sample.h"

#include <gdk/gdk.h>

#include "editor/channels.h"
#include "sampler/device_pixel.h"
#include "sampler/screen_pixel.h"

std::optional<Rgb>
colour_at_pointer ()
{
  GdkDisplay *display = gdk_display_get_default ();
  GdkScreen *screen = gdk_display_get_default_screen (display);
  GdkSeat *seat = gdk_display_get_default_seat (display);
  GdkDevice *pointer = gdk_seat_get_pointer (seat);
  double x, y;
  gdk_device_get_position_double (pointer, nullptr, &x, &y);
  GdkWindow *root = gdk_screen_get_root_window (screen);

  // On a scaled screen, the device pixel under the pointer, not its block's first.
  int scale = gdk_window_get_scale_factor (root);
  DevicePixel px = device_pixel_at (x, scale);
  DevicePixel py = device_pixel_at (y, scale);
  return root_pixel_at (root, px, py, scale);
}

void
sample_colour_at_pointer ()
{
  if (std::optional<Rgb> colour = colour_at_pointer ())
    set_sliders_from_colour (colour->r, colour->g, colour->b);
}
