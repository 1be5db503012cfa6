// The palette file's format: 24 lines of "r g b", read as a stream of integers.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "colour.h"

#include "palette/swatch_count.h"

// Reads the palette from its bytes as they arrive, in pieces of any size, holding no more
// than the colours read so far and the integer being read. Accepts exactly what a loop of
// fscanf (f, "%d %d %d", ...) accepts and stops where it stops.
class PaletteReader
{
public:
  // Takes the next bytes of the file; whatever comes after the point where reading stops is
  // ignored.
  void feed (std::string_view bytes);
  // The file has ended (or could not be read further).
  void finish ();
  // True once nothing more can change the result: no further bytes need to be read.
  bool
  done () const
  {
    return stopped;
  }
  // The complete triples read, at most 24, each value clamped to 0..255.
  const std::vector<Rgb> &
  colours () const
  {
    return read;
  }

private:
  void end_integer ();

  enum class Step
  {
    before_integer, // white space, a sign or a digit may come
    after_sign,     // only a digit may come
    in_digits,
  };
  Step step = Step::before_integer;
  bool stopped = false;
  bool negative = false;
  long long magnitude = 0;
  std::array<long long, 3> triple = {};
  int in_triple = 0;
  std::vector<Rgb> read;
};

// The complete triples at the start of the file's bytes, as PaletteReader reads them.
std::vector<Rgb> parse_palette (std::string_view bytes);

// The file's bytes for 24 colours: "%d %d %d\n" for each.
std::string format_palette (const std::array<Rgb, swatch_count> &colours);
