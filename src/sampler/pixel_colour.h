// A pixel value of a true-colour visual as 8-bit channels, through the visual's masks.
#pragma once

#include "colour.h"

// Where red, green and blue lie in a pixel value: each a run of set bits.
struct PixelMasks
{
  unsigned long red = 0;
  unsigned long green = 0;
  unsigned long blue = 0;
};

// Each channel's field of the pixel, widened to 8 bits by repeating its bits (so that a field
// of all ones reads 255) or narrowed to its top 8 bits: the toolkit's own read gives the same.
Rgb colour_from_pixel (unsigned long pixel, const PixelMasks &masks);
