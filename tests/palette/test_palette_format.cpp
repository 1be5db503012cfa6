// The palette format: what the reader takes from a file's bytes and what the writer produces.
#include <cstdio>
#include <glib.h>
#include <gtest/gtest.h>
#include <random>

#include "colour.h"
#include "files.h"
#include "fscanf_palette.h"
#include "oracles.h"
#include "palette/palette_format.h"

namespace
{

// Gives the colours for indexes 0 to n - 1, so a shorter palette is always the start of a longer
// one.
std::vector<Rgb>
fixture_colours (int n)
{
  std::vector<Rgb> v;
  for (int i = 0; i < n; i++)
    v.push_back (expected::fixture_colour (i));
  return v;
}

// The variable lets the tests run from another directory, since the fallback is relative to the
// current one. Only an unset variable takes the fallback: one set to nothing gives "/" + name.
std::string
data_file (const std::string &name)
{
  const char *dir = g_getenv ("HUEVANE_TEST_DATA");
  return std::string (dir ? dir : "tests/data") + "/" + name;
}

std::vector<Rgb>
fscanf_file (const std::string &path)
{
  return fscanf_palette (std::fopen (path.c_str (), "r"));
}

struct Case
{
  std::string input; // a fixture's name, or the bytes themselves
  std::vector<Rgb> expected;
};

// For failure messages only: a backslash in the input is not doubled, so the text cannot be turned
// back into bytes without doubt.
std::string
escaped (const std::string &bytes)
{
  std::string text;
  // The bytes must be taken as unsigned: where char is signed, 0xff would reach the format as -1
  // and print as \xffffffff.
  for (unsigned char ch : bytes)
    if (ch >= 0x20 && ch < 0x7f)
      text += static_cast<char> (ch);
    else
      {
        gchar *code = g_strdup_printf ("\\x%02x", ch);
        text += code;
        g_free (code);
      }
  return text;
}

} // namespace

// Failures print colours as {r,g,b}.
static std::ostream &
operator<< (std::ostream &out, const Rgb &c)
{
  return out << "{" << c.r << "," << c.g << "," << c.b << "}";
}

TEST (PaletteFormat, ReadsEachFixtureAsTheFscanfLoopDoes)
{
  // The expected colours are spelled out, not just compared between the two readers, so a mistake
  // that both share still fails.
  const Case cases[] = {
    { "24-lines.txt", fixture_colours (24) },
    { "10-lines.txt", fixture_colours (10) },
    { "30-lines.txt", fixture_colours (24) },
    { "crlf.txt", fixture_colours (24) },
    { "tabs.txt", fixture_colours (24) },
    { "blank-lines.txt", fixture_colours (24) },
    { "one-line.txt", fixture_colours (24) },
    { "split-triple.txt", { { 10, 20, 30 } } },
    { "commas.txt", {} },
    { "word.txt", { { 10, 20, 30 }, { 40, 50, 60 } } },
    { "fraction.txt", { { 10, 20, 30 }, { 40, 50, 1 } } },
    { "hex.txt", { { 10, 20, 30 } } },
    { "bom.txt", {} },
    { "signs.txt", { { 5, 0, 0 }, { 0, 255, 0 }, { 255, 0, 127 } } },
    { "leading-zeros.txt", { { 7, 10, 255 }, { 0, 8, 9 }, { 12, 1, 1 } } },
    { "out-of-range.txt", { { 255, 255, 255 }, { 0, 0, 0 } } },
    { "beyond-32-bits.txt", { { 255, 0, 255 }, { 255, 0, 5 } } },
    { "empty.txt", {} },
  };
  for (const Case &c : cases)
    {
      std::string path = data_file (c.input);
      ASSERT_TRUE (g_file_test (path.c_str (), G_FILE_TEST_IS_REGULAR)) << path;
      EXPECT_EQ (parse_palette (desk::read_file (path)), c.expected) << c.input;
      // Beyond 32 bits fscanf's result is undefined; everywhere else it is the reference.
      if (c.input != "beyond-32-bits.txt")
        {
          EXPECT_EQ (fscanf_file (path), c.expected) << c.input << " (fscanf)";
        }
    }
}

TEST (PaletteFormat, StopsAtFirstCharacterThatFitsNoInteger)
{
  // A number ends where its digits end, and a triple left incomplete is dropped. In the first case
  // the second line gives 1, then "." stops the read, so only { 1, 2, 3 } remains. In "0x10" the 0
  // completes a triple before the x stops it. In "3-4-5-6" each sign starts a new integer without
  // a space, and the negative values clamp to 0.
  const Case cases[] = {
    { "1 2 3\n1.5 2 3\n", { { 1, 2, 3 } } },
    { "1 2 0x10 4 5 6", { { 1, 2, 0 } } },
    { "1 2 3 4 5 word", { { 1, 2, 3 } } },
    { "1 2 3 # 4 5 6", { { 1, 2, 3 } } },
    { "1 2 3 - 4 5 6", { { 1, 2, 3 } } },
    { "1 2 3 +-4 5 6", { { 1, 2, 3 } } },
    { std::string ("1 2 3\0 4 5 6", 11), { { 1, 2, 3 } } },
    { "1 2 3-4-5-6", { { 1, 2, 3 }, { 0, 0, 0 } } },
    { "1\v2\f3\r4\n5\t6", { { 1, 2, 3 }, { 4, 5, 6 } } },
    { "  \n\t", {} },
    { "7 8", {} },
  };
  for (const Case &c : cases)
    EXPECT_EQ (parse_palette (c.input), c.expected) << escaped (c.input);
}

TEST (PaletteFormat, ReadsNoMoreThan24Triples)
{
  std::string bytes;
  for (int i = 0; i < 40; i++)
    bytes += std::to_string (i) + " 1 2\n";
  // Each line starts with its own index, so the last colour shows which lines were kept: 23 means
  // the first 24 of the 40.
  std::vector<Rgb> read = parse_palette (bytes);
  ASSERT_EQ (read.size (), 24u);
  EXPECT_EQ (read.back (), (Rgb{ 23, 1, 2 }));
}

// A reader of a pipe must not wait for bytes that the fscanf loop would not read: it is done
// on the byte after the last triple's last digit, or on the first byte that fits no integer.
TEST (PaletteFormat, IsDoneOnTheByteWhereTheFscanfLoopStops)
{
  std::string palette;
  for (int i = 0; i < swatch_count; i++)
    palette += std::to_string (i) + " 1 2\n";
  // Without its last newline the palette ends on a digit, and the reader cannot yet know whether
  // the number goes on. Adding "7" turns the final 2 into 27 and still leaves it open, while
  // adding a newline closes it.
  palette.pop_back ();
  const struct
  {
    std::string bytes;
    size_t done_after; // bytes fed when the reader is done; 0 for not before the end
  } cases[] = {
    { palette + "\n", palette.size () + 1 },
    { palette + "7", 0 },
    { palette, 0 },
    { "1 2 x 4 5 6", 5 },
    { std::string (1, '\0'), 1 },
    { "1 2 3 +", 0 },
    { "1 2 3 + 4", 8 },
    { "   \n\n ", 0 },
  };
  for (const auto &c : cases)
    {
      PaletteReader reader;
      size_t fed = 0;
      // One byte at a time, so that fed counts exactly the bytes taken, including the one that
      // made the reader done. In "1 2 3 + 4" the sign is byte 7 and could still begin an integer;
      // the space at byte 8 settles that it does not.
      while (fed < c.bytes.size () && !reader.done ())
        reader.feed (std::string_view (c.bytes).substr (fed++, 1));
      EXPECT_EQ (reader.done () ? fed : 0, c.done_after) << escaped (c.bytes);
      // Once done, what follows changes nothing.
      if (reader.done ())
        reader.feed ("9 9 9 9 9 9");
      // The end of input is what closes a number with no byte after it, so this comes before the
      // colours are read.
      reader.finish ();
      EXPECT_EQ (reader.colours (), fscanf_palette (fmemopen (const_cast<char *> (c.bytes.data ()),
                                                              c.bytes.size (), "r")))
          << escaped (c.bytes);
    }
}

// Many generated inputs, each written to a real file and read both ways.
TEST (PaletteFormat, AgreesWithFscanfLoopOnGeneratedInputs)
{
  desk::TempDir dir;
  std::string path = dir / "HuevaneColours";
  // The fixed seed makes a failing round come back on the next run with the same standard library.
  std::mt19937 rng (20261222);
  const std::string white = " \t\n\v\f\r";
  const std::string junk = "abxXeE.,#-+";
  int complete = 0, stopped_early = 0;
  for (int round = 0; round < 3000; round++)
    {
      std::string bytes;
      // Counted across tokens, not within one, because tokens with no white space between them
      // join into a single number. Nine digits reach at most 999999999, which fits; a tenth could
      // pass 2147483647.
      int digit_run = 0;
      auto put = [&] (char ch) {
        bool digit = ch >= '0' && ch <= '9';
        // Keep every integer within 32 bits, where fscanf's result is defined.
        if (digit && digit_run == 9)
          {
            bytes += ' ';
            digit_run = 0;
          }
        bytes += ch;
        digit_run = digit ? digit_run + 1 : 0;
      };
      // A full palette takes 72 integers, so this range falls on both sides of it.
      int tokens = std::uniform_int_distribution<> (0, 120) (rng);
      // Gives 0, 40, 80 or 120, which the division below turns into 0, 10, 20 or 30 junk
      // characters per thousand tokens. About a quarter of the rounds have none and can run to a
      // full palette.
      int junk_odds = std::uniform_int_distribution<> (0, 3) (rng) * 40;
      for (int t = 0; t < tokens; t++)
        {
          int kind = std::uniform_int_distribution<> (0, 999) (rng);
          if (kind < junk_odds / 4)
            put (junk[rng () % junk.size ()]);
          else
            {
              int sign = rng () % 6;
              if (sign == 0)
                put ('-');
              else if (sign == 1)
                put ('+');
              int digits = (rng () % 8 == 0) ? 1 + rng () % 9 : 1 + rng () % 3;
              for (int d = 0; d < digits; d++)
                put (static_cast<char> ('0' + rng () % 10));
            }
          // Zero is wanted too: it joins digits to the next token and puts signs right after
          // digits.
          int spaces = rng () % 4;
          for (int s = 0; s < spaces; s++)
            put (white[rng () % white.size ()]);
        }
      desk::write_file (path, bytes);
      std::vector<Rgb> expected = fscanf_file (path);
      ASSERT_EQ (parse_palette (bytes), expected) << escaped (bytes);
      // The same bytes in pieces of random sizes, as reads from a pipe deliver them.
      PaletteReader reader;
      for (size_t at = 0; at < bytes.size () && !reader.done ();)
        {
          // A piece may be empty, which must change nothing, or may split a number. The last may
          // run past the end: substr shortens it, and the loop condition keeps at from being used
          // beyond the size, where substr would throw.
          size_t piece = std::uniform_int_distribution<size_t> (0, 9) (rng);
          reader.feed (std::string_view (bytes).substr (at, piece));
          at += piece;
        }
      reader.finish ();
      ASSERT_EQ (reader.colours (), expected) << "in pieces: " << escaped (bytes);
      (expected.size () == 24 ? complete : stopped_early)++;
    }
  // The inputs reach both ends: full palettes and reads that stop partway.
  EXPECT_GT (complete, 300);
  EXPECT_GT (stopped_early, 1000);
}

TEST (PaletteFormat, WritesOneLinePerSwatchAndReadsBackEveryChannelValue)
{
  // Each palette holds 72 consecutive values, so bases 0, 72, 144 and 216 cover 0 to 255; the last
  // wraps after 255 and repeats 0 to 31.
  for (int base = 0; base < 256; base += 72)
    {
      std::array<Rgb, swatch_count> colours;
      for (int i = 0; i < swatch_count; i++)
        colours[i] = { (base + 3 * i) % 256, (base + 3 * i + 1) % 256, (base + 3 * i + 2) % 256 };
      std::string bytes = format_palette (colours);
      std::string expected;
      for (const Rgb &c : colours)
        {
          // The text is built apart from format_palette, because a round trip alone would miss a
          // change of format that the reader also accepts.
          gchar *line = g_strdup_printf ("%d %d %d\n", c.r, c.g, c.b);
          expected += line;
          g_free (line);
        }
      EXPECT_EQ (bytes, expected);
      std::vector<Rgb> back = parse_palette (bytes);
      EXPECT_EQ (back, std::vector<Rgb> (colours.begin (), colours.end ()));
    }
}
