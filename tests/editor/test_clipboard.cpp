// The copy buttons put the readouts on the desktop clipboard, read back by another client
// (xclip) while the program's main loop answers it.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/state.h"
#include "clipboard.h"
#include "editor/channels.h"
#include "gui.h"
#include "probes.h"
#include "waiting.h"

namespace
{

// A real click on a copy button; returns once the button has emitted "clicked" (the toolkit
// may hold input back while it draws a frame).
void
click_copy (GtkWidget *button)
{
  gui::SignalCounter clicked ({ button }, "clicked");
  gui::click (button);
  EXPECT_TRUE (clicked.reaches (1));
  EXPECT_EQ (clicked.count, 1);
}

class Clipboard : public ::testing::Test
{
protected:
  void
  SetUp () override
  {
    // PRIMARY belongs to a window of the test's own: a copy must leave it there.
    primary_owner = desk::own_primary ();
  }

  void
  TearDown () override
  {
    EXPECT_EQ (desk::selection_owner ("PRIMARY"), primary_owner) << "PRIMARY was taken";
  }

  desk::Xid primary_owner = 0;
};

} // namespace

TEST_F (Clipboard, StartUpReadoutsAreCopiedExactly)
{
  ASSERT_EQ (gui::startup ().rgb_output, "128,128,128");
  ASSERT_EQ (gui::text_of (state.rgb_output), "128,128,128");
  click_copy (state.rgb_copy_button);
  EXPECT_EQ (desk::paste ("clipboard"), "128,128,128");
  click_copy (state.hex_copy_button);
  EXPECT_EQ (desk::paste ("clipboard"), "#808080");
}

TEST_F (Clipboard, CopyTakesTheReadoutOfTheMomentAndKeepsIt)
{
  set_sliders_from_colour (255, 171, 0);
  click_copy (state.hex_copy_button);
  EXPECT_EQ (desk::paste ("clipboard"), "#ffab00");
  click_copy (state.hex_copy_button);
  EXPECT_EQ (desk::paste ("clipboard"), "#ffab00") << "a second click changes nothing";

  // A colour change with real keys, then the decimal readout.
  gui::focus (state.entry_b);
  gui::key ("BackSpace");
  gui::type ("9");
  ASSERT_TRUE (desk::wait_until ([] { return gui::text_of (state.rgb_output) == "255,171,9"; }));
  click_copy (state.rgb_copy_button);
  EXPECT_EQ (desk::paste ("clipboard"), "255,171,9");

  // What was copied is a copy: later changes of the readout leave it.
  set_sliders_from_colour (1, 2, 3);
  EXPECT_EQ (desk::paste ("clipboard"), "255,171,9");
}
