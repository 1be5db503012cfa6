// What the program's texts must read, worked out by routes of the tests' own rather than by
// the program's functions: a table of colours with both readouts written out by hand, the same
// readouts for any colour through printf, the channel a typed text stands for through
// g_strtod, and the colours of the well-formed palette fixtures. Header only, with no display, for
// logic, gui and e2e tests alike.
#pragma once

#include <cstdio>
#include <glib.h>
#include <string>

#include "colour.h"

namespace expected
{

struct ReadoutCase
{
  Rgb colour;
  const char *rgb;
  const char *hex;
};

inline const ReadoutCase readout_cases[] = {
  { { 255, 171, 0 }, "255,171,0", "#ffab00" },     { { 0, 0, 0 }, "0,0,0", "#000000" },
  { { 255, 255, 255 }, "255,255,255", "#ffffff" }, { { 128, 128, 128 }, "128,128,128", "#808080" },
  { { 1, 10, 16 }, "1,10,16", "#010a10" },         { { 1, 254, 16 }, "1,254,16", "#01fe10" },
  { { 171, 205, 239 }, "171,205,239", "#abcdef" },
};

// The decimal readout of any colour, "r,g,b", as printf writes it.
inline std::string
rgb_readout (Rgb c)
{
  char s[16];
  std::snprintf (s, sizeof s, "%d,%d,%d", c.r, c.g, c.b);
  return s;
}

// The hexadecimal readout of any colour, "#rrggbb" in lower case, as printf writes it.
inline std::string
hex_readout (Rgb c)
{
  char s[16];
  std::snprintf (s, sizeof s, "#%02x%02x%02x", c.r, c.g, c.b);
  return s;
}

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

// Line i + 1 of tests/data/24-lines.txt and of the other well-formed fixtures made from it.
inline Rgb
fixture_colour (int i)
{
  return { (i * 53 + 17) % 256, (i * 97 + 101) % 256, (i * 29 + 200) % 256 };
}

} // namespace expected
