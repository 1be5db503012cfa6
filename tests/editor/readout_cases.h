// Colours with both their readouts written out, shared by the tests of the readout texts and
// of the window's readouts.
#pragma once

#include "colour.h"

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
