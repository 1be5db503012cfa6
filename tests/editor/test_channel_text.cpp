// Reading a typed channel entry: its leading number, brought into 0..255.
#include <gtest/gtest.h>
#include <random>
#include <string>

#include "editor/channel_text.h"
#include "oracles.h"

namespace
{

// Checks channel_from_text in three ways: against a table of chosen texts, against the tests' own
// typed_channel on random texts, and over the whole numbers 0 to 999. Each table row pairs a text
// with the channel value it must give.
struct TextCase
{
  const char *text;
  int value;
};

} // namespace

TEST (ChannelText, ReadsTheLeadingNumberBroughtIntoRange)
{
  // Fractions are cut, not rounded: "254.99" gives 254. "1e400" overflows to infinity and so gives
  // 255, while NaN gives 0.
  const TextCase cases[] = {
    { "", 0 },        { "0", 0 },          { "128", 128 },
    { "255", 255 },   { "1e2", 100 },      { "-5", 0 },
    { "abc", 0 },     { "9.9", 9 },        { "inf", 255 },
    { "-inf", 0 },    { "nan", 0 },        { "-nan", 0 },
    { "256", 255 },   { "300", 255 },      { "999", 255 },
    { "12x", 12 },    { "012", 12 },       { "01", 1 },
    { " 7", 7 },      { "\t\n42", 42 },    { "+5", 5 },
    { "-0", 0 },      { "-0.9", 0 },       { "254.99", 254 },
    { "255.5", 255 }, { ".5", 0 },         { "1e400", 255 },
    { "-1e400", 0 },  { "1e-400", 0 },     { "0x1f", 31 },
    { "0x100", 255 }, { "infinity", 255 }, { "INF", 255 },
    { "NaN", 0 },     { "2e", 2 },         { "3e+1", 30 },
    { "x12", 0 },     { "-", 0 },          { ".", 0 },
    { "e5", 0 },      { "1,5", 1 },        { "99999999999999999999999", 255 },
  };
  for (const TextCase &c : cases)
    EXPECT_EQ (channel_from_text (c.text), c.value) << "text \"" << c.text << "\"";
}

// Texts a user can type into a three-character entry, and longer ones: each reads as the
// largest channel value that the number g_strtod finds at its start reaches.
TEST (ChannelText, AgreesWithStrtodOnGeneratedTexts)
{
  const std::string alphabet = "0123456789+-.eExXinfaINFAN \t,;#ab";
  const char *pieces[] = { "inf", "nan", "infinity", "0x", "e", "1e3", "255", "256", ".", "-" };
  // The fixed seed repeats the same sequence, so a failing text comes up again.
  std::mt19937 rng (20261222);
  for (int i = 0; i < 200000; i++)
    {
      std::string text;
      // Odd rounds aim for the entry's length of up to 3, even ones for up to 12. A whole piece
      // may overshoot: "1" followed by "infinity" makes 9.
      int length = std::uniform_int_distribution<int> (0, i % 2 ? 3 : 12) (rng);
      while (static_cast<int> (text.size ()) < length)
        {
          if (std::uniform_int_distribution<int> (0, 9) (rng) == 0)
            text += pieces[std::uniform_int_distribution<int> (0, 9) (rng)];
          else
            text += alphabet[std::uniform_int_distribution<size_t> (0, alphabet.size () - 1) (rng)];
        }
      ASSERT_EQ (channel_from_text (text.c_str ()), expected::typed_channel (text.c_str ()))
          << "text \"" << text << "\"";
    }
}

TEST (ChannelText, EveryCanonicalTextReadsAsItsValue)
{
  for (int k = 0; k <= 255; k++)
    EXPECT_EQ (channel_from_text (std::to_string (k).c_str ()), k);
  // The remaining three-digit numbers all come down to the upper limit.
  for (int k = 256; k <= 999; k++)
    EXPECT_EQ (channel_from_text (std::to_string (k).c_str ()), 255);
}
