// Huevane as a screen reader meets it: the running program read over the accessibility bus,
// every control found by role and name, its text or value read, and the controls used through
// the bus alone.
#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "accessible.h"
#include "clipboard.h"
#include "colour.h"
#include "files.h"
#include "oracles.h"
#include "processes.h"
#include "waiting.h"

namespace
{

// Runs the program with a known palette in a temporary home and drives it purely through its
// accessibility tree. SetUp keeps rebuilding a snapshot of that tree until the window is complete;
// the tests then look controls up by role and name and hold plain pointers into the snapshot.
// Those pointers stay good only while the tree is not read again. Values and texts are asked of
// the same objects repeatedly, so a change is awaited by polling, not by a new snapshot.
const char *const channels[] = { "Red", "Green", "Blue" };

// The program with a palette of its own, on the accessibility bus, its tree complete.
class ScreenReader : public ::testing::Test
{
protected:
  void
  SetUp () override
  {
    // Line n of the palette file colours "Swatch n"; every swatch differs from the others.
    g_mkdir_with_parents ((home / ".config").c_str (), 0755);
    desk::write_file (home / ".config/HuevaneColours", desk::distinct_palette_text ());
    // The program must speak to the accessibility bus, which the test environment turns off
    // for the other tests.
    desk::spawn_huevane (program, home.path, {}, { { "NO_AT_BRIDGE", "", true } });
    ASSERT_TRUE (desk::wait_until (
        [&] {
          read_tree ();
          return all ("frame", "Huevane").size () == 1 && all ("frame", "Huevane")[0]->showing ()
                 && !all ("radio button", "Swatch 24").empty ();
        },
        15000))
        << "the program's window never appeared on the accessibility bus";
  }

  // The index stores addresses of elements of nodes, so both are rebuilt together, and the loop
  // must bind by reference: a copy would leave pointers to a dead loop variable. Every pointer
  // handed out earlier dangles after this call.
  void
  read_tree ()
  {
    nodes = desk::accessibles_of (program.pid);
    by_key.clear ();
    for (const desk::Accessible &node : nodes)
      by_key[{ node.role (), node.name () }].push_back (&node);
  }

  // Looks up with find, since operator[] would add an empty entry for each name that is missing.
  std::vector<const desk::Accessible *>
  all (const std::string &role, const std::string &name)
  {
    auto it = by_key.find ({ role, name });
    return it == by_key.end () ? std::vector<const desk::Accessible *>{} : it->second;
  }

  // The one control of this role and name; a failure and nullptr if there is not exactly one.
  const desk::Accessible *
  one (const std::string &role, const std::string &name)
  {
    std::vector<const desk::Accessible *> found = all (role, name);
    // Not fatal, so one run reports every missing or doubled control; callers must therefore check
    // for nullptr before using the result.
    EXPECT_EQ (found.size (), 1u) << "exactly one " << role << " named \"" << name << "\"";
    return found.size () == 1 ? found[0] : nullptr;
  }

  // Members are destroyed in reverse order, so the process object goes before the home directory
  // the program was started in.
  desk::TempDir home;
  desk::Process program;
  std::vector<desk::Accessible> nodes;
  std::map<std::pair<std::string, std::string>, std::vector<const desk::Accessible *>> by_key;
};

TEST_F (ScreenReader, FindsEveryControlByRoleAndNameAndReadsTheStartUpState)
{
  std::vector<const desk::Accessible *> swatches;
  for (int n = 1; n <= 24; n++)
    swatches.push_back (one ("radio button", "Swatch " + std::to_string (n)));
  const desk::Accessible *preview = one ("drawing area", "Colour preview");
  one ("push button", "Copy RGB value");
  one ("push button", "Copy hex value");
  const desk::Accessible *eyedropper = one ("push button", "Sample colour");
  std::vector<const desk::Accessible *> sliders, entries;
  for (const char *name : channels)
    {
      sliders.push_back (one ("slider", name));
      entries.push_back (one ("text", name));
    }
  const desk::Accessible *rgb_output = one ("text", "RGB value");
  const desk::Accessible *hex_output = one ("text", "Hex value");

  const std::set<std::string> operable
      = { "push button", "radio button", "slider", "text", "drawing area" };
  std::string unnamed;
  for (const desk::Accessible &node : nodes)
    {
      std::string name = node.name ();
      name.erase (0, name.find_first_not_of (" \t\n"));
      name.erase (name.find_last_not_of (" \t\n") + 1);
      if (operable.count (node.role ()) && (name.empty () || name == "📋"))
        unnamed += " " + node.role ();
    }
  EXPECT_EQ (unnamed, "") << "every button, slider, text and drawing area has a spoken name";

  ASSERT_EQ (std::count (swatches.begin (), swatches.end (), nullptr), 0);
  ASSERT_TRUE (preview && rgb_output && hex_output);
  ASSERT_EQ (std::count (sliders.begin (), sliders.end (), nullptr), 0);
  ASSERT_EQ (std::count (entries.begin (), entries.end (), nullptr), 0);

  // "Swatch n" is the swatch of index n - 1: rows of 8 from the top, left to right.
  std::set<int> columns, rows;
  for (const desk::Accessible *s : swatches)
    {
      columns.insert (s->extents ().x);
      rows.insert (s->extents ().y);
    }
  ASSERT_EQ (columns.size (), 8u);
  ASSERT_EQ (rows.size (), 3u);
  std::string misplaced;
  for (int i = 0; i < 24; i++)
    {
      desk::Rect e = swatches[i]->extents ();
      int row = int (std::distance (rows.begin (), rows.find (e.y)));
      int column = int (std::distance (columns.begin (), columns.find (e.x)));
      if (row != i / 8 || column != i % 8)
        misplaced += " Swatch " + std::to_string (i + 1);
    }
  EXPECT_EQ (misplaced, "") << "Swatch 1 to 24 lie in 3 rows of 8, in reading order";
  desk::Rect p = preview->extents ();
  EXPECT_GE (p.width, 100) << "the colour preview is on screen";
  EXPECT_GE (p.height, 100) << "the colour preview is on screen";

  for (int c = 0; c < 3; c++)
    {
      desk::Accessible::Value v = sliders[c]->value ();
      EXPECT_EQ (v.minimum, 0) << channels[c];
      EXPECT_EQ (v.maximum, 255) << channels[c];
      EXPECT_EQ (v.current, 128) << channels[c];
      EXPECT_EQ (entries[c]->text (), "128") << channels[c];
      EXPECT_TRUE (entries[c]->editable ()) << channels[c];
      // The value the slider draws is its value, said once: not its description as well.
      EXPECT_EQ (sliders[c]->description (), "") << channels[c];
    }
  EXPECT_EQ (rgb_output->text (), "128,128,128");
  EXPECT_EQ (hex_output->text (), "#808080");
  EXPECT_FALSE (rgb_output->editable ());
  EXPECT_FALSE (hex_output->editable ());

  // Each swatch tells its colour (line n of the palette, as the decimal readout writes it);
  // none is selected at start-up.
  for (int n = 1; n <= 24; n++)
    {
      EXPECT_EQ (swatches[n - 1]->description (),
                 expected::rgb_readout (desk::distinct_palette_colour (n)))
          << "Swatch " << n;
      EXPECT_FALSE (swatches[n - 1]->checked ()) << "Swatch " << n;
    }
  // The eyedropper's name carries no emoji or brackets; its description tells the keys.
  ASSERT_TRUE (eyedropper);
  std::string how = eyedropper->description ();
  for (const char *said : { "Space", "Enter", "hold" })
    EXPECT_NE (how.find (said), std::string::npos)
        << "the description tells of " << said << ": " << how;
}

TEST_F (ScreenReader, UsesTheSwatchesSlidersEntriesAndCopyButtonsThroughTheBusAlone)
{
  const desk::Accessible *swatch_6 = one ("radio button", "Swatch 6");
  const desk::Accessible *swatch_7 = one ("radio button", "Swatch 7");
  const desk::Accessible *copy_rgb = one ("push button", "Copy RGB value");
  const desk::Accessible *copy_hex = one ("push button", "Copy hex value");
  const desk::Accessible *rgb_output = one ("text", "RGB value");
  const desk::Accessible *hex_output = one ("text", "Hex value");
  std::vector<const desk::Accessible *> sliders, entries;
  for (const char *name : channels)
    {
      sliders.push_back (one ("slider", name));
      entries.push_back (one ("text", name));
    }
  ASSERT_TRUE (swatch_6 && swatch_7 && copy_rgb && copy_hex && rgb_output && hex_output);
  ASSERT_EQ (std::count (sliders.begin (), sliders.end (), nullptr), 0);
  ASSERT_EQ (std::count (entries.begin (), entries.end (), nullptr), 0);

  auto shown = [&] {
    return Rgb{ int (sliders[0]->value ().current), int (sliders[1]->value ().current),
                int (sliders[2]->value ().current) };
  };
  auto shows = [&] (Rgb c) {
    return shown () == c && entries[0]->text () == std::to_string (c.r)
           && entries[1]->text () == std::to_string (c.g)
           && entries[2]->text () == std::to_string (c.b)
           && rgb_output->text () == expected::rgb_readout (c)
           && hex_output->text () == expected::hex_readout (c);
  };
  auto describe = [&] {
    return "sliders " + expected::rgb_readout (shown ()) + ", entries " + entries[0]->text () + " "
           + entries[1]->text () + " " + entries[2]->text () + ", readouts " + rgb_output->text ()
           + " " + hex_output->text ();
  };

  std::vector<std::string> actions = swatch_6->actions ();
  ASSERT_FALSE (actions.empty ()) << "Swatch 6 offers a click action";
  EXPECT_EQ (actions[0], "click");
  EXPECT_TRUE (swatch_6->do_action (0));
  Rgb colour = desk::distinct_palette_colour (6);
  EXPECT_TRUE (desk::wait_until ([&] { return shows (colour); }, 15000))
      << "clicking Swatch 6 shows " << expected::rgb_readout (colour) << " (" << describe () << ")";
  EXPECT_TRUE (desk::wait_until ([&] { return swatch_6->checked (); }))
      << "Swatch 6 is checked once selected";
  EXPECT_TRUE (swatch_7->do_action (0));
  EXPECT_TRUE (desk::wait_until ([&] { return swatch_7->checked () && !swatch_6->checked (); }))
      << "selecting Swatch 7 checks it and unchecks Swatch 6";
  EXPECT_TRUE (swatch_6->do_action (0));
  colour = desk::distinct_palette_colour (6);
  EXPECT_TRUE (desk::wait_until ([&] { return shows (colour) && swatch_6->checked (); }))
      << "Swatch 6 selected again shows " << expected::rgb_readout (colour);

  // Each change below is checked against the colour shown just before it, so that one fault
  // does not hide behind another.
  Rgb now = shown ();
  EXPECT_TRUE (sliders[1]->set_value (200));
  colour = { now.r, 200, now.b };
  EXPECT_TRUE (desk::wait_until ([&] { return shows (colour); }, 15000))
      << "setting slider Green to 200 shows " << expected::rgb_readout (colour) << " ("
      << describe () << ")";

  now = shown ();
  EXPECT_TRUE (entries[2]->set_text ("77"));
  colour = { now.r, now.g, 77 };
  EXPECT_TRUE (desk::wait_until ([&] { return shows (colour); }, 15000))
      << "typing 77 into entry Blue shows " << expected::rgb_readout (colour) << " (" << describe ()
      << ")";

  for (auto [button, output] : { std::pair{ copy_rgb, rgb_output }, { copy_hex, hex_output } })
    {
      std::string expected = output->text ();
      EXPECT_TRUE (button->do_action (0));
      std::optional<std::string> pasted;
      EXPECT_TRUE (desk::wait_until ([&] { return (pasted = desk::paste ()) == expected; }, 15000))
          << button->name () << " puts \"" << expected << "\" on the clipboard (pasted "
          << pasted.value_or ("nothing") << ")";
    }
}

} // namespace
