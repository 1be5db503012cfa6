// Sliders and entries following each other, driven with real key input.
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

#include "app/state.h"
#include "desktop.h"
#include "display.h"
#include "editor/channels.h"
#include "gui.h"
#include "oracles.h"
#include "probes.h"
#include "waiting.h"

namespace
{

GtkWidget *
entry_of (int channel)
{
  GtkWidget *entries[] = { state.entry_r, state.entry_g, state.entry_b };
  return entries[channel];
}

GtkWidget *
slider_of (int channel)
{
  GtkWidget *sliders[] = { state.slider_r, state.slider_g, state.slider_b };
  return sliders[channel];
}

// Every entry reads as its slider, every slider holds a whole channel value, and the readouts
// show the sliders.
::testing::AssertionResult
editor_agrees ()
{
  for (int ch = 0; ch < 3; ch++)
    {
      double v = gtk_range_get_value (GTK_RANGE (slider_of (ch)));
      std::string text = gui::text_of (entry_of (ch));
      if (v != static_cast<int> (v) || v < 0 || v > 255)
        return ::testing::AssertionFailure () << "slider " << ch << " holds " << v;
      if (expected::typed_channel (text.c_str ()) != static_cast<int> (v))
        return ::testing::AssertionFailure ()
               << "entry " << ch << " reads \"" << text << "\" but its slider holds " << v;
    }
  Rgb c = gui::slider_values ();
  if (gui::text_of (state.rgb_output) != expected::rgb_readout (c)
      || gui::text_of (state.hex_output) != expected::hex_readout (c))
    return ::testing::AssertionFailure ()
           << "readouts " << gui::text_of (state.rgb_output) << " "
           << gui::text_of (state.hex_output) << " for sliders " << expected::rgb_readout (c);
  return ::testing::AssertionSuccess ();
}

// Keys sent on the helpers' connection can reach the toolkit a moment after settle () has
// returned: wait until the entries and sliders reach the state a step should end in, so that
// the checks that follow look at its end.
void
await (const std::string &texts, Rgb sliders)
{
  desk::wait_until (
      [&] { return gui::entry_texts () == texts && gui::slider_values () == sliders; });
}

} // namespace

TEST (Channels, StartUpEndsAt128Everywhere)
{
  const gui::Startup &s = gui::startup ();
  EXPECT_EQ (s.sliders, (Rgb{ 128, 128, 128 }));
  EXPECT_EQ (s.entries, "128|128|128");
  EXPECT_EQ (s.rgb_output, "128,128,128");
  EXPECT_EQ (s.hex_output, "#808080");
}

// Each case: red set to a start value (its entry then reads canonically), the caret put at
// the end of entry_r by a click, some keys, then the text typed key by key.
TEST (Channels, TypedTextsSetTheSliderAndRewriteTheEntry)
{
  const struct
  {
    const char *what;
    int start;
    std::vector<const char *> keys;
    const char *typed;
    const char *text;
    int value;
  } cases[] = {
    { "1e2 read as 100", 1, {}, "e2", "100", 100 },
    { "-5 with the slider above 0", 5, { "Home" }, "-", "0", 0 },
    { "-5 with the slider at 0", 0, { "BackSpace" }, "-5", "-5", 0 },
    { "a text that begins with a letter, slider above 0", 9, { "Home" }, "a", "0", 0 },
    { "abc with the slider at 0", 0, { "BackSpace" }, "abc", "abc", 0 },
    { "9.9 read as 9", 0, { "BackSpace" }, "9.9", "9.9", 9 },
    { "inf read as 255", 0, { "BackSpace" }, "inf", "255", 255 },
    { "nan read as 0", 0, { "BackSpace" }, "nan", "nan", 0 },
    { "256 from 25", 25, {}, "6", "255", 255 },
    { "300 from 30", 30, {}, "0", "255", 255 },
    { "999 from 99", 99, {}, "9", "255", 255 },
    { "12x keeps its text", 12, {}, "x", "12x", 12 },
    { "a 1 after a 0 gives 01, shown as 1", 0, {}, "1", "1", 1 },
    { "012 typed into an empty entry", 0, { "BackSpace" }, "012", "12", 12 },
    { "a 0 in front of 12 stands", 12, { "Home" }, "0", "012", 12 },
    { "emptied with the slider above 0", 7, { "BackSpace" }, "", "0", 0 },
    { "last of three digits deleted", 128, { "BackSpace", "BackSpace", "BackSpace" }, "", "0", 0 },
    { "emptied with the slider at 0", 0, { "BackSpace" }, "", "", 0 },
  };
  for (const auto &c : cases)
    {
      SCOPED_TRACE (c.what);
      set_sliders_from_colour (c.start, 40, 200);
      gui::focus (state.entry_r);
      for (const char *k : c.keys)
        gui::key (k);
      gui::type (c.typed);
      await (std::string (c.text) + "|40|200", { c.value, 40, 200 });
      EXPECT_EQ (gui::text_of (state.entry_r), c.text);
      EXPECT_EQ (gui::value_of (state.slider_r), c.value);
      EXPECT_EQ (gui::entry_texts (), std::string (c.text) + "|40|200");
      EXPECT_EQ (gui::slider_values (), (Rgb{ c.value, 40, 200 }));
      EXPECT_TRUE (editor_agrees ());
    }
}

// From the canonical 255 no key reaches such a text without passing below 255, so the whole
// text is set at once.
TEST (Channels, TextAbove255KeptWhenTheSliderHolds255)
{
  for (const char *text : { "256", "300", "999", "inf", "1e3" })
    {
      SCOPED_TRACE (text);
      set_sliders_from_colour (255, 40, 200);
      gui::SignalCounter moved ({ state.slider_r, state.slider_g, state.slider_b },
                                "value-changed");
      gtk_entry_set_text (GTK_ENTRY (state.entry_r), text);
      gui::settle ();
      EXPECT_EQ (moved.count, 0);
      EXPECT_EQ (gui::entry_texts (), std::string (text) + "|40|200");
      EXPECT_EQ (gui::slider_values (), (Rgb{ 255, 40, 200 }));
      EXPECT_TRUE (editor_agrees ());
    }
}

TEST (Channels, SelectAllAndTypeOverIt)
{
  set_sliders_from_colour (128, 128, 128);
  gui::focus (state.entry_r);
  gui::key ("a", { "Control_L" });
  gui::type ("5");
  await ("50|128|128", { 50, 128, 128 });
  EXPECT_EQ (gui::text_of (state.entry_r), "50");
  EXPECT_EQ (gui::value_of (state.slider_r), 50);
  EXPECT_EQ (gtk_editable_get_position (GTK_EDITABLE (state.entry_r)), 1) << "caret after the 5";
  gui::type ("4");
  await ("255|128|128", { 255, 128, 128 });
  EXPECT_EQ (gui::text_of (state.entry_r), "255");
  EXPECT_EQ (gui::value_of (state.slider_r), 255);
  EXPECT_TRUE (editor_agrees ());
}

// Tab leaves an entry's text unselected (a screen reader then names the entry), and the first
// key that edits acts on the whole value, as typing over the selection the toolkit would have
// made does; a modifier pressed first is no such key, and a click first places the caret.
TEST (Channels, AfterTabTheFirstKeyThatEditsActsOnTheWholeValue)
{
  struct Case
  {
    const char *what;
    std::function<void ()> keys;
    const char *texts;
    Rgb sliders;
  };
  const Case cases[] = {
    { "a digit", [] { gui::type ("5"); }, "50|128|128", { 50, 128, 128 } },
    { "Shift alone, then a digit",
      [] {
        gui::key ("Shift_L");
        gui::type ("5");
      },
      "50|128|128",
      { 50, 128, 128 } },
    { "BackSpace", [] { gui::key ("BackSpace"); }, "0|128|128", { 0, 128, 128 } },
    { "Control+X", [] { gui::key ("x", { "Control_L" }); }, "0|128|128", { 0, 128, 128 } },
  };
  for (const Case &c : cases)
    {
      SCOPED_TRACE (c.what);
      set_sliders_from_colour (128, 128, 128);
      gtk_widget_grab_focus (state.slider_r);
      gui::key ("Tab");
      ASSERT_TRUE (desk::wait_until ([] { return gtk_widget_has_focus (state.entry_r); }));
      EXPECT_FALSE (
          gtk_editable_get_selection_bounds (GTK_EDITABLE (state.entry_r), nullptr, nullptr))
          << "Tab selected the text";
      c.keys ();
      await (c.texts, c.sliders);
      EXPECT_EQ (gui::entry_texts (), c.texts);
      EXPECT_EQ (gui::slider_values (), c.sliders);
      EXPECT_TRUE (editor_agrees ());
    }

  // A click after Tab places the caret, and the key acts there.
  set_sliders_from_colour (128, 128, 128);
  gtk_widget_grab_focus (state.slider_r);
  gui::key ("Tab");
  ASSERT_TRUE (desk::wait_until ([] { return gtk_widget_has_focus (state.entry_r); }));
  gui::click (state.entry_r);
  ASSERT_TRUE (desk::wait_until ([] {
    return gtk_editable_get_position (GTK_EDITABLE (state.entry_r)) > 0;
  })) << "the click placed no caret in the text";
  std::string left = "128";
  left.erase (gtk_editable_get_position (GTK_EDITABLE (state.entry_r)) - 1, 1);
  gui::key ("BackSpace");
  const Rgb sliders{ expected::typed_channel (left.c_str ()), 128, 128 };
  await (left + "|128|128", sliders);
  EXPECT_EQ (gui::entry_texts (), left + "|128|128");
  EXPECT_EQ (gui::slider_values (), sliders);
}

TEST (Channels, SetFromColourBringsValuesIntoRange)
{
  set_sliders_from_colour (1, 2, 3);
  set_sliders_from_colour (-40, 300, 128);
  EXPECT_EQ (gui::slider_values (), (Rgb{ 0, 255, 128 }));
  EXPECT_EQ (gui::entry_texts (), "0|255|128");
  EXPECT_EQ (gui::text_of (state.rgb_output), "0,255,128");
  EXPECT_EQ (gui::text_of (state.hex_output), "#00ff80");
}

TEST (Channels, SetFromColourAlreadyCurrentMovesNothingAndStillRefreshes)
{
  set_sliders_from_colour (12, 40, 200);
  gui::focus (state.entry_r);
  gui::type ("x");
  await ("12x|40|200", { 12, 40, 200 });
  ASSERT_EQ (gui::entry_texts (), "12x|40|200");
  // Stale readouts show whether the closing refresh ran.
  gtk_entry_set_text (GTK_ENTRY (state.rgb_output), "stale");
  gtk_entry_set_text (GTK_ENTRY (state.hex_output), "stale");
  gui::ProviderWatch providers ({ state.preview_area });
  ASSERT_EQ (providers.installs ().size (), 1u);

  gui::SignalCounter moved ({ state.slider_r, state.slider_g, state.slider_b }, "value-changed");
  set_sliders_from_colour (12, 40, 200);

  EXPECT_EQ (moved.count, 0);
  EXPECT_EQ (gui::slider_values (), (Rgb{ 12, 40, 200 }));
  EXPECT_EQ (gui::entry_texts (), "12|40|200");
  EXPECT_EQ (gui::text_of (state.rgb_output), "12,40,200");
  EXPECT_EQ (gui::text_of (state.hex_output), "#0c28c8");
  // The rewrite of entry_r refreshes once more on its own.
  std::vector<gui::ProviderInstall> seen = providers.installs ();
  EXPECT_GE (seen.size (), 2u) << "the preview got a new provider";
  EXPECT_EQ (gui::finalized_count (seen), int (seen.size ()) - 1);
  EXPECT_EQ (seen.back ().provider, GTK_STYLE_PROVIDER (state.preview_provider));
}

// Nothing is guarded, coalesced or deferred: every slider and entry that changes emits once
// per change, and each handler of the chain refreshes the display once at its end (the watch
// sees a new preview provider per refresh).
TEST (Channels, ChainsRunEveryHandlerAndRefreshAtEachStep)
{
  const struct
  {
    const char *what;
    Rgb start;
    std::function<void ()> act;
    const char *texts;
    Rgb end;
    int value_changed;
    int entry_changed;
    int refreshes;
  } cases[] = {
    { "set 10, 20, 30 over 128s",
      { 128, 128, 128 },
      [] { set_sliders_from_colour (10, 20, 30); },
      "10|20|30",
      { 10, 20, 30 },
      3,
      3,
      7 },
    { "set the colour already current",
      { 10, 20, 30 },
      [] { set_sliders_from_colour (10, 20, 30); },
      "10|20|30",
      { 10, 20, 30 },
      0,
      0,
      1 },
    { "25 typed into 256",
      { 25, 20, 30 },
      [] {
        gui::focus (state.entry_r);
        gui::type ("6");
      },
      "255|20|30",
      { 255, 20, 30 },
      1,
      2,
      3 },
    { "12 typed into 125",
      { 12, 20, 30 },
      [] {
        gui::focus (state.entry_r);
        gui::type ("5");
      },
      "125|20|30",
      { 125, 20, 30 },
      1,
      1,
      2 },
    { "slider moved by a key",
      { 128, 128, 128 },
      [] {
        gtk_widget_grab_focus (state.slider_r);
        gui::key ("Right");
      },
      "129|128|128",
      { 129, 128, 128 },
      1,
      1,
      2 },
  };
  for (const auto &c : cases)
    {
      SCOPED_TRACE (c.what);
      set_sliders_from_colour (c.start.r, c.start.g, c.start.b);
      gui::SignalCounter moved ({ state.slider_r, state.slider_g, state.slider_b },
                                "value-changed");
      gui::SignalCounter edited ({ state.entry_r, state.entry_g, state.entry_b }, "changed");
      gui::ProviderWatch providers ({ state.preview_area });
      c.act ();
      await (c.texts, c.end);
      std::vector<gui::ProviderInstall> seen = providers.installs ();
      EXPECT_EQ (gui::entry_texts (), c.texts);
      EXPECT_EQ (moved.count, c.value_changed);
      EXPECT_EQ (edited.count, c.entry_changed);
      EXPECT_EQ (int (seen.size ()) - 1, c.refreshes);
      EXPECT_EQ (gui::finalized_count (seen), int (seen.size ()) - 1);
      EXPECT_TRUE (editor_agrees ());
    }
}

// Keyboard on a focused slider; a non-canonical entry before the moved channel is rewritten
// on the way, which for a moment sets the moved slider back.
TEST (Channels, SliderMovedByKeysRewritesItsEntry)
{
  set_sliders_from_colour (12, 100, 50);
  gui::focus (state.entry_r);
  gui::key ("Home");
  gui::type ("0");
  await ("012|100|50", { 12, 100, 50 });
  ASSERT_EQ (gui::entry_texts (), "012|100|50");

  gtk_widget_grab_focus (state.slider_b);
  ASSERT_TRUE (desk::wait_until ([] { return gtk_widget_has_focus (state.slider_b); }));
  const struct
  {
    const char *key;
    int value;
  } moves[] = { { "Right", 51 }, { "Right", 52 }, { "Left", 51 }, { "End", 255 },
                { "Left", 254 }, { "Home", 0 },   { "Right", 1 } };
  for (const auto &m : moves)
    {
      SCOPED_TRACE (m.key);
      gui::key (m.key);
      await ("12|100|" + std::to_string (m.value), { 12, 100, m.value });
      EXPECT_EQ (gui::slider_values (), (Rgb{ 12, 100, m.value }));
      EXPECT_EQ (gui::entry_texts (), "12|100|" + std::to_string (m.value));
      EXPECT_TRUE (editor_agrees ());
    }
}

TEST (Channels, SliderMovedByPointerRewritesItsEntry)
{
  set_sliders_from_colour (10, 20, 30);
  GdkRectangle r = gui::screen_rect (state.slider_g);
  // The value is drawn at the left of the trough; a click on the trough puts the slider there.
  desktop::move_pointer (r.x + r.width * 9 / 10, r.y + r.height / 2);
  desktop::click_button (1);
  ASSERT_TRUE (desk::wait_until ([] { return gui::value_of (state.slider_g) > 180; }))
      << "slider at " << gui::value_of (state.slider_g);
  EXPECT_EQ (gui::value_of (state.slider_r), 10);
  EXPECT_EQ (gui::value_of (state.slider_b), 30);
  EXPECT_EQ (gui::entry_texts (), "10|" + std::to_string (gui::value_of (state.slider_g)) + "|30");
  EXPECT_TRUE (editor_agrees ());

  // A drag back toward the left end, pressed away from the click so as not to double-click.
  desktop::move_pointer (r.x + r.width * 8 / 10, r.y + r.height / 2);
  desktop::press_button (1);
  for (int x = r.x + r.width * 8 / 10; x > r.x + r.width / 2; x -= 7)
    {
      desktop::move_pointer (x, r.y + r.height / 2);
      gui::settle ();
      EXPECT_TRUE (editor_agrees ());
    }
  // The slider has had every motion of the drag once it has had the release that ends it.
  gui::SignalCounter released ({ state.slider_g }, "button-release-event");
  desktop::release_button (1);
  EXPECT_TRUE (released.reaches (1)) << "the release never came";
  EXPECT_LT (gui::value_of (state.slider_g), 180);
  int g = gui::value_of (state.slider_g);
  EXPECT_EQ (gui::entry_texts (), "10|" + std::to_string (g) + "|30");
  EXPECT_TRUE (editor_agrees ());
}

// After every key of a long random run of typing into the entries, each entry reads as its
// slider and the readouts show the sliders.
TEST (Channels, RandomTypingKeepsEntriesSlidersAndReadoutsInStep)
{
  const unsigned seed = 424242;
  SCOPED_TRACE ("seed " + std::to_string (seed));
  std::mt19937 rng (seed);
  const std::vector<std::string> keys
      = { "0",     "1",      "2",     "3",      "5",          "9",         "x",      "e",
          "minus", "period", "i",     "n",      "BackSpace",  "BackSpace", "Delete", "Home",
          "End",   "Left",   "Right", "ctrl+a", "shift+Left", "shift+Home" };
  set_sliders_from_colour (128, 128, 128);
  for (int step = 0; step < 400; step++)
    {
      if (step % 25 == 0)
        gui::focus (entry_of (std::uniform_int_distribution<int> (0, 2) (rng)));
      const std::string &k
          = keys[std::uniform_int_distribution<size_t> (0, keys.size () - 1) (rng)];
      if (k == "ctrl+a")
        gui::key ("a", { "Control_L" });
      else if (k.rfind ("shift+", 0) == 0)
        gui::key (k.substr (6), { "Shift_L" });
      else
        gui::key (k);
      ASSERT_TRUE (editor_agrees ())
          << "after key " << step << " (" << k << "), entries " << gui::entry_texts ();
    }
}
