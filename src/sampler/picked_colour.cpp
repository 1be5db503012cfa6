// A colour answered by the desktop's own picker, as channel values.
#include "sampler/picked_colour.h"

#include <cmath>

int
channel_from_picked_component (double component)
{
  double scaled = component * 255.0;
  if (!(scaled > 0.0))
    return 0;
  if (scaled >= 255.0)
    return 255;
  return static_cast<int> (std::floor (scaled + 0.5));
}

std::optional<Rgb>
colour_from_picked (double red, double green, double blue)
{
  // An answer with a NaN in it is malformed: storing it as black would lose the swatch.
  if (std::isnan (red) || std::isnan (green) || std::isnan (blue))
    return std::nullopt;
  return Rgb{ channel_from_picked_component (red), channel_from_picked_component (green),
              channel_from_picked_component (blue) };
}
