// The desktop's picker answers with components from 0 to 1, scaled however its back end
// likes; each must come back as the nearest channel value.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sampler/picked_colour.h"

TEST (PickedColour, ComponentsRoundToTheNearestChannelValue)
{
  struct Case
  {
    double component;
    int channel;
  };
  const double inf = std::numeric_limits<double>::infinity ();
  const Case cases[] = {
    { 0.0, 0 },
    { 1.0, 255 },
    { 0.5, 128 },               // 127.5: a half rounds up, where truncation gives 127
    { 0.25, 64 },               // 63.75
    { 0.75, 191 },              // 191.25
    { 0.998, 254 },             // 254.49
    { 0.999, 255 },             // 254.745
    { 0.001, 0 },               // 0.255
    { 0.003, 1 },               // 0.765
    { 51400.0 / 65535.0, 200 }, // 200 * 257 from a 16-bit back end
    { 200.0 / 256.0, 199 },     // a back end that divides by 256: 199.22
    { 1.2, 255 },
    { -0.1, 0 },
    { -0.001, 0 },
    { inf, 255 },
    { -inf, 0 },
  };
  for (const Case &c : cases)
    EXPECT_EQ (channel_from_picked_component (c.component), c.channel) << c.component;
}

TEST (PickedColour, EveryChannelValueComesBackFromItsComponent)
{
  for (int k = 0; k <= 255; k++)
    {
      ASSERT_EQ (channel_from_picked_component (k / 255.0), k);
      // The same value written by a back end that works in 16 bits.
      ASSERT_EQ (channel_from_picked_component (k * 257 / 65535.0), k);
    }
}

TEST (PickedColour, ChannelsKeepTheirOrder)
{
  EXPECT_EQ (colour_from_picked (1.0, 0.5, 0.0), (Rgb{ 255, 128, 0 }));
  EXPECT_EQ (colour_from_picked (0.0, 0.25, 2.0), (Rgb{ 0, 64, 255 }));
}

// A component that is not a number makes the whole answer malformed, wherever it stands.
TEST (PickedColour, AnAnswerWithANaNIsRefused)
{
  const double nan = std::nan ("");
  EXPECT_EQ (colour_from_picked (nan, 0.5, 0.5), std::nullopt);
  EXPECT_EQ (colour_from_picked (0.5, nan, 0.5), std::nullopt);
  EXPECT_EQ (colour_from_picked (0.5, 0.5, -nan), std::nullopt);
  EXPECT_EQ (colour_from_picked (0.0, 0.0, 0.0), (Rgb{ 0, 0, 0 }));
}
