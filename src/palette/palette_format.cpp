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

} // namespace

void
PaletteReader::end_integer ()
{
  triple[in_triple++] = negative ? -magnitude : magnitude;
  step = Step::before_integer;
  negative = false;
  magnitude = 0;
  if (in_triple < 3)
    return;
  read.push_back (
      { clamp_channel (triple[0]), clamp_channel (triple[1]), clamp_channel (triple[2]) });
  in_triple = 0;
  stopped = read.size () == swatch_count;
}

// Each "%d": white space, an optional sign, at least one digit. The spaces of the format
// match any white space or none, so integers simply follow one another.
void
PaletteReader::feed (std::string_view bytes)
{
  for (char c : bytes)
    {
      if (stopped)
        return;
      if (step == Step::in_digits)
        {
          if (is_digit (c))
            {
              // Beyond 32 bits the value saturates, which the clamp turns into 0 or 255.
              if (magnitude <= INT_MAX)
                magnitude = magnitude * 10 + (c - '0');
              continue;
            }
          end_integer ();
          if (stopped)
            return;
        }
      if (step == Step::before_integer && is_space (c))
        continue;
      if (step == Step::before_integer && (c == '+' || c == '-'))
        {
          negative = c == '-';
          step = Step::after_sign;
          continue;
        }
      if (is_digit (c))
        {
          magnitude = c - '0';
          step = Step::in_digits;
          continue;
        }
      stopped = true;
    }
}

void
PaletteReader::finish ()
{
  if (!stopped && step == Step::in_digits)
    end_integer ();
  stopped = true;
}

std::vector<Rgb>
parse_palette (std::string_view bytes)
{
  PaletteReader reader;
  reader.feed (bytes);
  reader.finish ();
  return reader.colours ();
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
