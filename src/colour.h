// Channel values and the texts made from them: readouts and style sheets.
#pragma once

#include <string>

// One colour as three channel values, each 0 to 255.
struct Rgb
{
  int r = 0;
  int g = 0;
  int b = 0;

  friend bool operator== (const Rgb &, const Rgb &) = default;
};

// Brings any integer into 0..255.
int clamp_channel (long long value);

// A colour component (0 to 1) as a channel value: × 255, truncated toward zero.
int channel_from_component (double component);

// A channel value as a colour component; converts back to exactly the same value.
double component_from_channel (int channel);

// "255,171,0"
std::string rgb_text (Rgb c);

// "#ffab00"
std::string hex_text (Rgb c);

// The preview's style sheet, from the hexadecimal readout.
std::string preview_css (const std::string &hex);

// A swatch's style sheet; the selected one wears the ring.
std::string swatch_css (Rgb c, bool selected);
