// Huevane heard through the real Orca: the window walked from the keyboard as a screen
// reader's user walks it, and what Orca says at every stop and after every action.
#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "accessible.h"
#include "colour.h"
#include "desktop.h"
#include "display.h"
#include "files.h"
#include "oracles.h"
#include "processes.h"
#include "screen.h"
#include "screen_reader.h"
#include "waiting.h"

namespace
{

// Under the pointer when the eyedropper is used from the keyboard.
const Rgb under_pointer{ 12, 34, 56 };
const desk::Rect colour_window{ 900, 700, 120, 120 };

// Swatch n's colour as the decimal readout shows it, and as Orca then says it.
std::string
swatch (int n)
{
  return expected::rgb_readout (desk::distinct_palette_colour (n));
}

// Orca, then the program with the distinct palette (line n colours Swatch n), on the
// accessibility bus, with the pointer over a window of a known colour.
class Orca : public ::testing::Test
{
protected:
  void
  SetUp () override
  {
    ASSERT_TRUE (reader.started) << reader.problem;
    g_mkdir_with_parents ((home / ".config").c_str (), 0755);
    desk::write_file (home / ".config/HuevaneColours", desk::distinct_palette_text ());
    desktop::move_pointer (colour_window.x + 60, colour_window.y + 60);
    // What the window's opening says is heard from here, while the tree is still coming.
    reader.mark ();
    desk::spawn_huevane (program, home.path, {}, { { "NO_AT_BRIDGE", "", true } });
    ASSERT_TRUE (desk::find_accessible (program.pid, "radio button", "Swatch 24", 15000))
        << "the program never came on the accessibility bus";
  }

  screen_reader::Orca reader;
  desk::PixelWindow colour{ colour_window, under_pointer, false, false };
  desk::TempDir home;
  desk::Process program;
};

// What Orca says after its echo of the keys pressed ("tab", "left shift"): Orca's own words
// about the keyboard, which a key that follows may cut short.
std::vector<std::string>
without_key_echo (std::vector<std::string> said)
{
  const std::vector<std::string> echo = { "tab", "left tab", "left shift", "space", "return" };
  while (!said.empty () && std::find (echo.begin (), echo.end (), said.front ()) != echo.end ())
    said.erase (said.begin ());
  return said;
}

// One key (or a typed text) and all that Orca says after it, in order.
struct Step
{
  std::string key;
  std::vector<const char *> held; // modifiers
  std::string typed;
  std::vector<std::string> said;
};

TEST_F (Orca, SaysNameRoleAndValueAtEveryStopAndHowEveryActionEnded)
{
  const std::string description_1 = "Space or Enter takes the colour under the pointer, or from "
                                    "the desktop's picker, into the selected swatch.";
  const std::string description_2 = "With the mouse, hold it down to sample continuously.";
  const std::string picked = expected::rgb_readout (under_pointer);
  // The window opens with the focus on the red slider; typing 7 over the red entry's 128
  // leaves 70 (the emptied entry reads 0 before the 7 goes in front of it).
  const std::vector<Step> walk = {
    { "", {}, "", { "Huevane frame.", "Red horizontal slider 128." } },
    { "Right", {}, "", { "129" } },
    { "Left", {}, "", { "128" } },
    { "Tab", {}, "", { "Red text.", "128." } },
    { "", {}, "7", { "7" } },
    { "Tab", {}, "", { "Green horizontal slider 128." } },
    { "Right", {}, "", { "129" } },
    { "Tab", {}, "", { "Green text.", "129." } },
    { "Tab", {}, "", { "Blue horizontal slider 128." } },
    { "Tab", {}, "", { "Blue text.", "128." } },
    { "Tab", {}, "", { "RGB value read only text.", "70,129,128." } },
    { "Tab", {}, "", { "Copy RGB value push button." } },
    { "space", {}, "", { "notification Copied 70,129,128." } },
    { "Tab", {}, "", { "Hex value read only text.", "number 468180." } },
    { "Tab", {}, "", { "Copy hex value push button." } },
    { "Return", {}, "", { "notification Copied number 468180." } },
    { "Tab", {}, "", { "Sample colour push button.", description_1, description_2 } },
    { "space", {}, "", { "notification Picked " + picked + "." } },
    { "Tab", {}, "", { "Swatch 1.", "not selected radio button", swatch (1) + "." } },
    { "Right", {}, "", { "Swatch 2.", "not selected radio button", swatch (2) + "." } },
    { "space", {}, "", { "selected", "notification Current colour " + swatch (2) + "." } },
    { "Right", {}, "", { "Swatch 3.", "not selected radio button", swatch (3) + "." } },
    { "Left", {}, "", { "Swatch 2.", "selected radio button", swatch (2) + "." } },
    // Every swatch is a stop of its own on the way back.
    { "Tab", { "Shift_L" }, "", { "Swatch 1.", "not selected radio button", swatch (1) + "." } },
    { "Tab", { "Shift_L" }, "", { "Sample colour push button.", description_1, description_2 } },
    { "space", {}, "", { "notification Picked " + picked + ", stored in Swatch 2." } },
    // The swatch now holds the colour picked, and says so.
    { "Tab", {}, "", { "Swatch 1.", "not selected radio button", swatch (1) + "." } },
    { "Right", {}, "", { "Swatch 2.", "selected radio button", picked + "." } },
  };

  for (const Step &step : walk)
    {
      std::string what = step.typed.empty () ? step.key : "typing " + step.typed;
      for (const char *m : step.held)
        what = std::string (m) + "+" + what;
      if (what.empty ())
        what = "the window's opening";
      if (!step.key.empty () || !step.typed.empty ())
        reader.mark ();
      if (!step.typed.empty ())
        desktop::type_text (step.typed);
      else if (!step.key.empty ())
        {
          if (step.held.empty ())
            desktop::key (step.key);
          else
            desktop::key (step.key, { step.held[0] });
        }
      screen_reader::Heard heard = reader.wait_for (step.said);
      EXPECT_EQ (without_key_echo (heard.synthesised), step.said)
          << "after " << what << ", Orca said:\n"
          << screen_reader::to_text (heard.synthesised) << "and sent to speech:\n"
          << screen_reader::to_text (heard.sent);
    }
}

TEST_F (Orca, HearsTheReadoutsAsTheProgramWroteThemBeforeSpeechMadeThemWords)
{
  // speech-dispatcher reads "#" as "number"; Orca itself is handed the readout unchanged.
  desk::Accessible copy = desk::find_accessible (program.pid, "push button", "Copy hex value");
  ASSERT_TRUE (copy);
  reader.wait_for ({ "Red horizontal slider 128." });
  reader.mark ();
  ASSERT_TRUE (desk::focus (copy));
  reader.wait_for ({ "Copy hex value push button." });
  reader.mark ();
  desktop::key ("space");
  screen_reader::Heard heard = reader.wait_for ({ "notification Copied number 808080." });
  EXPECT_NE (std::find (heard.sent.begin (), heard.sent.end (), "notification Copied #808080."),
             heard.sent.end ())
      << "Orca was sent:\n"
      << screen_reader::to_text (heard.sent);
}

TEST_F (Orca, SaysNothingWhileTheEyedropperIsHeldOverTheScreen)
{
  desk::Accessible eyedropper = desk::find_accessible (program.pid, "push button", "Sample colour");
  ASSERT_TRUE (eyedropper);
  reader.wait_for ({ "Red horizontal slider 128." });
  desk::Rect e = eyedropper.extents ();
  desktop::move_pointer (e.x + e.width / 2, e.y + e.height / 2);
  reader.mark ();
  desktop::press_button (1);
  std::vector<std::pair<int, int>> path;
  for (int i = 0; i < 40; i++)
    path.push_back ({ colour_window.x + 10 + i, colour_window.y + 10 + i });
  desk::send_motions (path);
  desk::Accessible blue = desk::find_accessible (program.pid, "slider", "Blue");
  ASSERT_TRUE (desk::wait_until ([&] { return blue.value ().current == under_pointer.b; }))
      << "the hold never sampled the window under the pointer";
  desktop::release_button (1);
  screen_reader::Heard heard = reader.wait_for ({});
  for (const std::string &line : heard.sent)
    EXPECT_EQ (line.find ("Picked"), std::string::npos)
        << "a hold is not spoken sample by sample, nor at its end:\n"
        << screen_reader::to_text (heard.sent);
}

} // namespace
