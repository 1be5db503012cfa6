// Channel values, colour components and the texts made from them.
#include <gtest/gtest.h>
#include <string>

#include "colour.h"
#include "oracles.h"

// Pins down the conversions between integer channels 0 to 255 and floating-point components 0.0 to
// 1.0, the clamp to that range, and the exact strings built from a colour. The conversion tests
// come first because the swatch loop at the end feeds its colours through the same round trip.
// Text comparisons are exact, so a changed space, letter case or declaration order fails them.
TEST (Colour, EveryChannelValueSurvivesTheTripThroughAComponent)
{
  for (int k = 0; k <= 255; k++)
    {
      double component = component_from_channel (k);
      EXPECT_EQ (component, k / 255.0) << "k " << k;
      // Since the way back truncates, a product even slightly below k would come out as k - 1;
      // hence the check of all 256 values.
      EXPECT_EQ (channel_from_component (component), k) << "k " << k;
    }
}

TEST (Colour, ComponentsAreTruncatedNotRounded)
{
  // 0.5 * 255 is 127.5, which truncates to 127 where rounding would give 128.
  EXPECT_EQ (channel_from_component (0.5), 127);
  EXPECT_EQ (channel_from_component (0.0), 0);
  EXPECT_EQ (channel_from_component (1.0), 255);
  EXPECT_EQ (channel_from_component (128.9 / 255.0), 128);
  EXPECT_EQ (channel_from_component (0.999 / 255.0), 0);
}

TEST (Colour, ClampBringsAnyIntegerIntoRange)
{
  const struct
  {
    long long in;
    int out;
  } cases[] = { { -40, 0 },          { -1, 0 },         { 0, 0 },     { 1, 1 },
                { 254, 254 },        { 255, 255 },      { 256, 255 }, { 300, 255 },
                { -(1LL << 40), 0 }, { 1LL << 40, 255 } };
  for (const auto &c : cases)
    EXPECT_EQ (clamp_channel (c.in), c.out) << "value " << c.in;
}

TEST (Colour, ReadoutTexts)
{
  for (const expected::ReadoutCase &c : expected::readout_cases)
    {
      EXPECT_EQ (rgb_text (c.colour), c.rgb);
      EXPECT_EQ (hex_text (c.colour), c.hex);
    }
}

TEST (Colour, ReadoutTextsForEveryValueInEachChannel)
{
  for (int k = 0; k <= 255; k++)
    for (Rgb c : { Rgb{ k, 0, 255 }, Rgb{ 7, k, 7 }, Rgb{ 0, 0, k } })
      {
        EXPECT_EQ (rgb_text (c), expected::rgb_readout (c));
        EXPECT_EQ (hex_text (c), expected::hex_readout (c));
      }
}

TEST (Colour, PreviewStyleText)
{
  EXPECT_EQ (preview_css ("#ffab00"), "* { background-color: #ffab00; }");
  EXPECT_EQ (preview_css ("#000000"), "* { background-color: #000000; }");
  EXPECT_EQ (preview_css (hex_text ({ 255, 255, 255 })), "* { background-color: #ffffff; }");
}

// The gradient of the theme's buttons would hide the colour, hence the "background-image: none;".
TEST (Colour, SwatchStyleTexts)
{
  EXPECT_EQ (swatch_css ({ 127, 127, 127 }, false),
             "* { background-color: rgb(127,127,127); background-image: none; }");
  EXPECT_EQ (swatch_css ({ 255, 171, 0 }, false),
             "* { background-color: rgb(255,171,0); background-image: none; }");
  // Passing true appends the inset box-shadow after the same two declarations.
  EXPECT_EQ (swatch_css ({ 0, 0, 0 }, true),
             "* { background-color: rgb(0,0,0); background-image: none; "
             "box-shadow: inset 0 0 0 3px @theme_selected_bg_color; }");
  EXPECT_EQ (swatch_css ({ 1, 22, 255 }, true),
             "* { background-color: rgb(1,22,255); background-image: none; "
             "box-shadow: inset 0 0 0 3px @theme_selected_bg_color; }");
  EXPECT_EQ (swatch_css ({ 0, 9, 255 }, true),
             "* { background-color: rgb(0,9,255); background-image: none; "
             "box-shadow: inset 0 0 0 3px @theme_selected_bg_color; }");
  // Every channel value, as a swatch's colour is stored and read back, is written in decimal.
  for (int k = 0; k < 256; k++)
    {
      int c = channel_from_component (component_from_channel (k));
      std::string expected
          = "rgb(" + std::to_string (k) + "," + std::to_string (k) + "," + std::to_string (k) + ")";
      // The closing bracket is part of the search text, so 1 cannot match the start of 12.
      EXPECT_NE (swatch_css ({ c, c, c }, false).find (expected), std::string::npos) << k;
    }
}
