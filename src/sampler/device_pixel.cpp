// Which device pixel lies under the pointer, given its position in logical pixels.
#include "sampler/device_pixel.h"

#include <cmath>

DevicePixel
device_pixel_at (double logical, int scale)
{
  // Unscaled, round as the integer position query does, so nothing changes there.
  if (scale <= 1)
    return { static_cast<int> (std::lround (logical)), 0 };
  // The position is device / scale; the small bias keeps 34.333… × 3 from landing below 103.
  int device = static_cast<int> (std::floor (logical * scale + 1e-6));
  int block = static_cast<int> (std::floor (static_cast<double> (device) / scale));
  return { block, device - block * scale };
}
