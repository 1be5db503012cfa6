// Which device pixel lies under a pointer that the toolkit reports in logical pixels.
#include <gtest/gtest.h>

#include "sampler/device_pixel.h"

// The toolkit reports a device position d as d / scale; every device pixel of a wide screen
// must come back as its own block and offset, whatever the rounding of that division.
TEST (DevicePixel, EveryDevicePixelComesBackAtScales2And3)
{
  for (int scale : { 2, 3 })
    for (int device = 0; device < 8192; device++)
      {
        DevicePixel p = device_pixel_at (static_cast<double> (device) / scale, scale);
        ASSERT_EQ (p.block, device / scale) << "device " << device << " at scale " << scale;
        ASSERT_EQ (p.offset, device % scale) << "device " << device << " at scale " << scale;
      }
}

TEST (DevicePixel, ScaledPositionsPickThePixelUnderThePointer)
{
  struct Case
  {
    double logical;
    int scale;
    int block;
    int offset;
  };
  const Case cases[] = {
    { 51.5, 2, 51, 1 }, // device 103: the second pixel of block 51, not block 52
    { 52.0, 2, 52, 0 }, // device 104
    { 0.0, 2, 0, 0 },        { 0.5, 2, 0, 1 },
    { 34.0, 3, 34, 0 }, // device 102
    { 103.0 / 3, 3, 34, 1 }, { 104.0 / 3, 3, 34, 2 },
    { 51.75, 2, 51, 1 }, // sub-pixel motion inside device pixel 103
    { 51.25, 2, 51, 0 }, // inside device pixel 102
  };
  for (const Case &c : cases)
    {
      DevicePixel p = device_pixel_at (c.logical, c.scale);
      EXPECT_EQ (p.block, c.block) << c.logical << " at scale " << c.scale;
      EXPECT_EQ (p.offset, c.offset) << c.logical << " at scale " << c.scale;
    }
}

// Unscaled, the position is rounded to the nearest integer, as the integer position query
// rounds it, and no offset is ever taken.
TEST (DevicePixel, UnscaledPositionIsRoundedAsTheIntegerQueryDoes)
{
  const std::pair<double, int> cases[] = { { 0.0, 0 },     { 103.0, 103 }, { 103.4, 103 },
                                           { 103.5, 104 }, { 103.6, 104 }, { 1279.0, 1279 } };
  for (auto [logical, block] : cases)
    {
      DevicePixel p = device_pixel_at (logical, 1);
      EXPECT_EQ (p.block, block) << logical;
      EXPECT_EQ (p.offset, 0) << logical;
    }
}
