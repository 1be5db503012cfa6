// The palette file's format: 24 lines of "r g b", read as a stream of integers.
#include "palette/palette_format.h"

#include <climits>

namespace
{

bool
is_space (char c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool
is_digit (char c)
{
  return c >= '0' && c <= '9';
}

// One "%d" conversion: white space, an optional sign, at least one digit. Values beyond 32
// bits saturate, which the clamp to 0..255 then turns into 0 or 255.
bool
read_int (std::string_view bytes, size_t &pos, long long &value)
{
  while (pos < bytes.size () && is_space (bytes[pos]))
    pos++;
  bool negative = false;
  if (pos < bytes.size () && (bytes[pos] == '+' || bytes[pos] == '-'))
    {
      negative = bytes[pos] == '-';
      pos++;
    }
  if (pos >= bytes.size () || !is_digit (bytes[pos]))
    return false;
  long long magnitude = 0;
  while (pos < bytes.size () && is_digit (bytes[pos]))
    {
      if (magnitude <= INT_MAX)
        magnitude = magnitude * 10 + (bytes[pos] - '0');
      pos++;
    }
  value = negative ? -magnitude : magnitude;
  return true;
}

} // namespace

std::vector<Rgb>
parse_palette (std::string_view bytes)
{
  std::vector<Rgb> colours;
  size_t pos = 0;
  while (colours.size () < swatch_count)
    {
      long long r, g, b;
      if (!read_int (bytes, pos, r) || !read_int (bytes, pos, g) || !read_int (bytes, pos, b))
        break;
      colours.push_back ({ clamp_channel (r), clamp_channel (g), clamp_channel (b) });
    }
  return colours;
}

std::string
format_palette (const std::array<Rgb, swatch_count> &colours)
{
  std::string text;
  text.reserve (swatch_count * 12);
  for (const Rgb &c : colours)
    {
      text += std::to_string (c.r);
      text += ' ';
      text += std::to_string (c.g);
      text += ' ';
      text += std::to_string (c.b);
      text += '\n';
    }
  return text;
}
