// libFuzzer target for the palette reader: any bytes give at most 24 colours within 0..255
// that write and read back unchanged, the same colours the fscanf loop reads from them
// wherever every integer fits in 32 bits.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "colour.h"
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

std::vector<Rgb>
fscanf_palette (const uint8_t *data, size_t size)
{
  std::vector<Rgb> colours;
  FILE *f = size ? fmemopen (const_cast<uint8_t *> (data), size, "r") : nullptr;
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
  std::string written = format_palette (all);
  check (parse_palette (written) == std::vector<Rgb> (all.begin (), all.end ()));
  if (integers_fit_32_bits (bytes))
    check (fscanf_palette (data, size) == read);
  return 0;
}
