// The reader the palette file has always had, kept as the reference for the program's own: a
// loop of fscanf over the open file, at most 24 triples, each value brought into 0..255.
#pragma once

#include <cstdio>
#include <vector>

#include "colour.h"
#include "palette/palette_format.h"

// Reads the triples from f and closes it; a null f reads as nothing.
inline std::vector<Rgb>
fscanf_palette (FILE *f)
{
  std::vector<Rgb> colours;
  if (!f)
    return colours;
  for (int i = 0; i < swatch_count; i++)
    {
      int r, g, b;
      if (std::fscanf (f, "%d %d %d", &r, &g, &b) < 3)
        break;
      colours.push_back ({ clamp_channel (r), clamp_channel (g), clamp_channel (b) });
    }
  std::fclose (f);
  return colours;
}
