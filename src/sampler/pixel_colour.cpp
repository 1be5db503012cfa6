// A pixel value of a true-colour visual as 8-bit channels, through the visual's masks.
#include "sampler/pixel_colour.h"

#include <limits>

namespace
{

int
channel_from_field (unsigned long pixel, unsigned long mask)
{
  if (mask == 0)
    return 0;
  int shift = 0;
  while (!((mask >> shift) & 1))
    shift++;
  // A field may run up to the value's top bit: no shift may reach the value's width.
  constexpr int bits = std::numeric_limits<unsigned long>::digits;
  int width = 0;
  while (shift + width < bits && ((mask >> (shift + width)) & 1))
    width++;
  unsigned long field = (pixel & mask) >> shift;
  if (width >= 8)
    return static_cast<int> (field >> (width - 8));
  unsigned long value = field << (8 - width);
  for (int filled = width; filled < 8; filled += width)
    value |= value >> width;
  return static_cast<int> (value & 0xff);
}

} // namespace

Rgb
colour_from_pixel (unsigned long pixel, const PixelMasks &masks)
{
  return { channel_from_field (pixel, masks.red), channel_from_field (pixel, masks.green),
           channel_from_field (pixel, masks.blue) };
}
