// The screen as Xvfb keeps it in its framebuffer file (xwd format, from with-desktop.sh
// --framebuffer): what the screen shows, read without going through X.
#pragma once

#include <optional>
#include <string>

#include "colour.h"

namespace desk
{

// The file named by $HUEVANE_FRAMEBUFFER, open for reading; every read sees the screen as it
// is at that moment.
struct Framebuffer
{
  int width = 0, height = 0, depth = 0;
  unsigned long red_mask = 0, green_mask = 0, blue_mask = 0;

  // Gives up (desk::give_up) when there is no such file or it is not one Xvfb writes.
  Framebuffer ();
  ~Framebuffer ();
  Framebuffer (const Framebuffer &) = delete;
  Framebuffer &operator= (const Framebuffer &) = delete;

  // The pixel value at (x, y) of the screen.
  unsigned long pixel (int x, int y) const;
  // The same as 8-bit channels, each field's bits repeated from the top until 8 are filled
  // (a field narrower than 8 bits) or cut to its top 8 (a wider one).
  Rgb colour (int x, int y) const;

private:
  int fd = -1;
  long image_offset = 0;
  int bytes_per_pixel = 0, bytes_per_line = 0;
  bool msb_first = false;
};

} // namespace desk
