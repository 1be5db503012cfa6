// A pixel value as 8-bit channels through the visual's masks, for the visuals an X server
// offers at depths 15, 16, 24 and 30 and a few odd ones. The values for #336699 are those the
// toolkit's own read of such a screen gave, measured on Xvfb.
#include <gtest/gtest.h>

#include <string>

#include "sampler/pixel_colour.h"

namespace
{

const PixelMasks depth_15{ 0x7c00, 0x03e0, 0x001f };
const PixelMasks depth_16{ 0xf800, 0x07e0, 0x001f };
const PixelMasks depth_24{ 0xff0000, 0x00ff00, 0x0000ff };
const PixelMasks depth_30{ 0x3ff00000, 0x000ffc00, 0x000003ff };

} // namespace

TEST (PixelColour, ChannelsComeFromTheMasksFields)
{
  struct Case
  {
    const char *what;
    PixelMasks masks;
    unsigned long pixel;
    Rgb colour;
  };
  const Case cases[] = {
    { "#336699 at depth 24", depth_24, 0x336699, { 51, 102, 153 } },
    { "#336699 at depth 30", depth_30, 0x0cc66666, { 51, 102, 153 } },
    { "#336699 at depth 16", depth_16, 0x3333, { 49, 101, 156 } },
    { "#336699 at depth 15", depth_15, 0x1993, { 49, 99, 156 } },
    { "white at depth 24", depth_24, 0xffffff, { 255, 255, 255 } },
    { "white at depth 30", depth_30, 0x3fffffff, { 255, 255, 255 } },
    { "white at depth 16", depth_16, 0xffff, { 255, 255, 255 } },
    { "white at depth 15", depth_15, 0x7fff, { 255, 255, 255 } },
    { "black", depth_16, 0, { 0, 0, 0 } },
    { "bits outside the masks at depth 24", depth_24, 0xff336699, { 51, 102, 153 } },
    { "the top bit at depth 15", depth_15, 0x8000, { 0, 0, 0 } },
    { "the two top bits at depth 30", depth_30, 0xc0000000, { 0, 0, 0 } },
    { "full red alone at depth 16", depth_16, 0xf800, { 255, 0, 0 } },
    { "full green alone at depth 15", depth_15, 0x03e0, { 0, 255, 0 } },
    // The lowest bit of a narrow field repeats into the low bits: 00001 -> 00001000.
    { "one in every field at depth 16", depth_16, 0x0821, { 8, 4, 8 } },
    { "one in every field at depth 15", depth_15, 0x0421, { 8, 8, 8 } },
    // A wide field keeps its top eight bits: 3 -> 0, 4 -> 1, 1023 -> 255.
    { "low bits of a 10-bit field", depth_30, 0x003013ff, { 0, 1, 255 } },
    { "blue in the high byte", { 0x0000ff, 0x00ff00, 0xff0000 }, 0x996633, { 51, 102, 153 } },
    // 3, 3 and 2 bits: 101 -> 10110110, 010 -> 01001001, 01 -> 01010101.
    { "a visual of 8 bits", { 0xe0, 0x1c, 0x03 }, 0xa9, { 182, 73, 85 } },
    { "a field that runs to the top bit",
      { ~0UL << (sizeof (unsigned long) * 8 - 8), 0xff00, 0xff },
      0xabUL << (sizeof (unsigned long) * 8 - 8) | 0x3366,
      { 0xab, 0x33, 0x66 } },
    { "no masks", {}, 0xffffff, { 0, 0, 0 } },
  };
  for (const Case &c : cases)
    EXPECT_EQ (colour_from_pixel (c.pixel, c.masks), c.colour) << c.what;
}

// Every value of a 5- and a 6-bit field, against the bit pattern written out by hand:
// the field's bits, then as many of them again as fit.
TEST (PixelColour, NarrowFieldsRepeatTheirBits)
{
  for (int width : { 5, 6 })
    for (unsigned long v = 0; v < (1ul << width); v++)
      {
        std::string bits;
        for (int i = width - 1; i >= 0; i--)
          bits += (v >> i) & 1 ? '1' : '0';
        std::string repeated = (bits + bits).substr (0, 8);
        int expected = std::stoi (repeated, nullptr, 2);
        PixelMasks masks{ 0, ((1ul << width) - 1) << 3, 0 };
        ASSERT_EQ (colour_from_pixel (v << 3, masks).g, expected) << width << " bits, " << v;
      }
}
