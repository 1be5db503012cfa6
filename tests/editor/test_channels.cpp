// Sliders and entries following each other, driven with real key input.
#include <gtest/gtest.h>

#include "app/state.h"
#include "editor/channels.h"
#include "gui.h"

TEST (Channels, StartUpEndsAt128Everywhere)
{
  const gui::Startup &s = gui::startup ();
  EXPECT_EQ (s.sliders, (Rgb{ 128, 128, 128 }));
  EXPECT_EQ (s.entries, "128|128|128");
  EXPECT_EQ (s.rgb_output, "128,128,128");
  EXPECT_EQ (s.hex_output, "#808080");
}

TEST (Channels, SelectAllAndTypeOverIt)
{
  set_sliders_from_colour (128, 128, 128);
  gui::focus (state.entry_r);
  gui::key ("a", { "Control_L" });
  gui::type ("5");
  EXPECT_EQ (gui::text_of (state.entry_r), "50");
  EXPECT_EQ (gui::value_of (state.slider_r), 50);
  gui::type ("4");
  EXPECT_EQ (gui::text_of (state.entry_r), "255");
  EXPECT_EQ (gui::value_of (state.slider_r), 255);
}
