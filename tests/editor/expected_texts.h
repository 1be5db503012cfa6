// What the editor's texts stand for and must read, worked out by routes of the tests' own
// rather than by the program's functions.
#pragma once

#include <glib.h>
#include <string>

#include "colour.h"

namespace expected
{

// The channel a typed text stands for: the number that g_strtod finds at its start, and of
// it the largest channel value 0..255 that it reaches (0 for none, or for NaN).
inline int
typed_channel (const char *text)
{
  double number = g_strtod (text, nullptr);
  for (int k = 255; k > 0; k--)
    if (number >= k)
      return k;
  return 0;
}

// The decimal readout, "r,g,b" in plain decimal.
inline std::string
rgb_readout (Rgb c)
{
  return std::to_string (c.r) + "," + std::to_string (c.g) + "," + std::to_string (c.b);
}

// The hexadecimal readout, "#rrggbb" in lower case.
inline std::string
hex_readout (Rgb c)
{
  const char digits[] = "0123456789abcdef";
  std::string text = "#";
  for (int v : { c.r, c.g, c.b })
    text += { digits[v / 16], digits[v % 16] };
  return text;
}

} // namespace expected
