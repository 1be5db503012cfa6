// libFuzzer target for the palette reader: any bytes, whole or in pieces, give at most 24
// colours within 0..255 that write and read back unchanged, the same colours the fscanf loop
// reads from them wherever every integer fits in 32 bits.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "colour.h"
#include "fscanf_palette.h"
#include "palette/palette_format.h"

namespace
{

void
check (bool holds)
{
  if (!holds)
    std::abort ();
}

// fscanf's result for an integer beyond 32 bits is undefined; leading zeros may run on.
bool
integers_fit_32_bits (std::string_view bytes)
{
  size_t run = 0;
  bool leading = true;
  for (char ch : bytes)
    {
      if (ch < '0' || ch > '9')
        {
          run = 0;
          leading = true;
          continue;
        }
      if (leading && ch == '0')
        continue;
      leading = false;
      if (++run > 9)
        return false;
    }
  return true;
}

} // namespace

extern "C" int
LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
  std::string_view bytes (reinterpret_cast<const char *> (data), size);
  std::vector<Rgb> read = parse_palette (bytes);
  check (read.size () <= swatch_count);
  std::array<Rgb, swatch_count> all{};
  for (size_t i = 0; i < read.size (); i++)
    {
      for (int v : { read[i].r, read[i].g, read[i].b })
        check (v >= 0 && v <= 255);
      all[i] = read[i];
    }
  // In pieces, as reads from a pipe deliver the bytes, the reader comes to the same colours.
  PaletteReader reader;
  size_t piece = size ? 1 + data[0] % 7 : 1;
  for (size_t at = 0; at < size && !reader.done (); at += piece)
    reader.feed (bytes.substr (at, piece));
  reader.finish ();
  check (reader.colours () == read);
  std::string written = format_palette (all);
  check (parse_palette (written) == std::vector<Rgb> (all.begin (), all.end ()));
  if (integers_fit_32_bits (bytes))
    check (fscanf_palette (size ? fmemopen (const_cast<uint8_t *> (data), size, "r") : nullptr)
           == read);
  return 0;
}
