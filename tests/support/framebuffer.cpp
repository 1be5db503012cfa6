// The screen as Xvfb keeps it in its framebuffer file.
#include "framebuffer.h"

#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "display.h"

namespace desk
{

namespace
{

// The xwd header: 25 32-bit fields, most significant byte first, followed by the window name;
// then ncolors colour entries of 12 bytes, then the image.
enum Field
{
  // The values are positions in the header counted in 32-bit fields, so field n starts at byte 4n:
  // ncolors is at byte 76.
  header_size = 0,
  pixmap_depth = 3,
  pixmap_width = 4,
  pixmap_height = 5,
  byte_order = 7,
  bits_per_pixel = 11,
  bytes_per_line = 12,
  red_mask = 14,
  green_mask = 15,
  blue_mask = 16,
  ncolors = 19,
  fields = 25,
};

// Expects the mask's bits to be contiguous and widens or cuts the channel to 8 bits. Mask 0xf800
// gives low 11 and width 5; a field of 31 becomes 255 and one of 16 (10000) becomes 10000100, or
// 132. Repeating the bits lets full intensity reach 255.
int
channel (unsigned long pixel, unsigned long mask)
{
  int low = 0, width = 0;
  while (mask && !((mask >> low) & 1))
    low++;
  while ((mask >> (low + width)) & 1)
    width++;
  if (width == 0)
    return 0;
  // Bit i of the channel, from the top, is the field's bit i (from its top) taken round again.
  int value = 0;
  for (int i = 0; i < 8; i++)
    {
      int from_top = width >= 8 ? i : i % width;
      value = (value << 1) | int ((pixel >> (low + width - 1 - from_top)) & 1);
    }
  return value;
}

} // namespace

Framebuffer::Framebuffer ()
{
  const char *path = std::getenv ("HUEVANE_FRAMEBUFFER");
  if (!path)
    give_up ("no framebuffer file: run under with-desktop.sh --framebuffer");
  fd = open (path, O_RDONLY | O_CLOEXEC);
  unsigned char raw[fields * 4];
  if (fd < 0 || pread (fd, raw, sizeof raw, 0) != sizeof raw)
    give_up (std::string ("cannot read the framebuffer file ") + path);
  auto field = [&raw] (int i) {
    return (uint32_t (raw[4 * i]) << 24) | (uint32_t (raw[4 * i + 1]) << 16)
           | (uint32_t (raw[4 * i + 2]) << 8) | uint32_t (raw[4 * i + 3]);
  };
  width = int (field (pixmap_width));
  height = int (field (pixmap_height));
  depth = int (field (pixmap_depth));
  red_mask = field (Field::red_mask);
  green_mask = field (Field::green_mask);
  blue_mask = field (Field::blue_mask);
  bytes_per_pixel = int (field (Field::bits_per_pixel)) / 8;
  bytes_per_line = int (field (Field::bytes_per_line));
  msb_first = field (Field::byte_order) == 1;
  // The header size already includes the window name. With a header of 160 bytes and 256 colours
  // the image starts at 160 + 3072 = 3232.
  image_offset = long (field (Field::header_size)) + 12L * long (field (Field::ncolors));
  // pixel () reads into a buffer of 4 bytes, so a larger pixel size must not get past here.
  if (width <= 0 || height <= 0 || bytes_per_pixel < 1 || bytes_per_pixel > 4)
    give_up (std::string ("not a framebuffer Xvfb writes: ") + path);
}

Framebuffer::~Framebuffer ()
{
  if (fd >= 0)
    close (fd);
}

// Reads the file anew on each call, so it shows the screen as it is now. pread () leaves the file
// position alone.
unsigned long
Framebuffer::pixel (int x, int y) const
{
  unsigned char bytes[4] = {};
  // Rows are bytes_per_line apart, which may be more than width times the pixel size because of
  // padding.
  long at = image_offset + long (y) * bytes_per_line + long (x) * bytes_per_pixel;
  if (x < 0 || y < 0 || x >= width || y >= height
      || pread (fd, bytes, size_t (bytes_per_pixel), at) != bytes_per_pixel)
    give_up ("cannot read the framebuffer at " + std::to_string (x) + "," + std::to_string (y));
  unsigned long value = 0;
  for (int i = 0; i < bytes_per_pixel; i++)
    {
      // Takes the most significant byte first: the bytes 00 80 ff 00 in least-significant-first
      // order are read from the last to the first and give 0x00ff8000.
      int b = msb_first ? i : bytes_per_pixel - 1 - i;
      value = (value << 8) | bytes[b];
    }
  return value;
}

Rgb
Framebuffer::colour (int x, int y) const
{
  unsigned long p = pixel (x, y);
  return { channel (p, red_mask), channel (p, green_mask), channel (p, blue_mask) };
}

} // namespace desk
