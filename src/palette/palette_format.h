// The palette file's format: 24 lines of "r g b", read as a stream of integers.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "colour.h"

#include "palette/swatch_count.h"

// The complete triples at the start of the file's bytes, at most 24, each value clamped to
// 0..255. Accepts exactly what a loop of fscanf (f, "%d %d %d", ...) accepts and stops where
// it stops.
std::vector<Rgb> parse_palette (std::string_view bytes);

// The file's bytes for 24 colours: "%d %d %d\n" for each.
std::string format_palette (const std::array<Rgb, swatch_count> &colours);
