// Which device pixel lies under the pointer, given its position in logical pixels.
#pragma once

// On a screen scaled by an integer factor, one logical pixel is a block of scale × scale
// device pixels. The pointer's device pixel is found as a block and an offset within it.
struct DevicePixel
{
  int block = 0;  // logical coordinate of the block that holds the pixel
  int offset = 0; // the pixel's place within the block, 0 to scale - 1
};

DevicePixel device_pixel_at (double logical, int scale);
