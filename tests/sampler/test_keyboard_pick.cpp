// The eyedropper without the mouse, where the screen can be read: Space, Enter or the
// accessibility click action on the eyedropper take one sample at the pointer and store it as
// a release does. A mouse click stays the press-and-hold and never counts as an activation.
#include <gtest/gtest.h>

#include <atk/atk.h>
#include <string>
#include <vector>

#include "app/state.h"
#include "bands.h"
#include "display.h"
#include "gui.h"
#include "screen.h"
#include "waiting.h"

namespace
{

std::string
line_of (Rgb c)
{
  return std::to_string (c.r) + " " + std::to_string (c.g) + " " + std::to_string (c.b);
}

// Counts the eyedropper's activations.
struct Clicks
{
  int count = 0;
  gulong id;
  Clicks ()
  {
    id = g_signal_connect (
        state.eyedropper_button, "clicked",
        G_CALLBACK (+[] (GtkButton *, gpointer data) { static_cast<Clicks *> (data)->count++; }),
        this);
  }
  ~Clicks () { g_signal_handler_disconnect (state.eyedropper_button, id); }
};

class KeyboardPick : public ::testing::Test
{
protected:
  static void
  SetUpTestSuite ()
  {
    desk::paint_root (bands::root);
    GdkRectangle w = gui::screen_rect (state.window);
    ASSERT_LT (w.x + w.width + 20, bands::x) << "the main window would cover the test's colours";
    bands_window = bands::show ();
  }

  static void
  TearDownTestSuite ()
  {
    bands_window.reset ();
  }

  static std::unique_ptr<desk::ColourWindow> bands_window;
};

std::unique_ptr<desk::ColourWindow> KeyboardPick::bands_window;

// The eyedropper through the accessibility interface's first action, as a screen reader's
// user activates it.
void
do_accessible_click ()
{
  AtkObject *accessible = gtk_widget_get_accessible (state.eyedropper_button);
  ASSERT_TRUE (ATK_IS_ACTION (accessible));
  ASSERT_STREQ (atk_action_get_name (ATK_ACTION (accessible), 0), "click");
  ASSERT_TRUE (atk_action_do_action (ATK_ACTION (accessible), 0));
}

} // namespace

TEST_F (KeyboardPick, ActivatingTheEyedropperStoresThePixelUnderThePointer)
{
  struct Case
  {
    const char *how;
    const char *key; // none: the accessibility click action
    int band;
    Rgb colour;
    int swatch;
  };
  const Case cases[] = {
    { "Space", "space", 0, bands::a, 4 },
    { "Enter", "Return", 1, bands::b, 9 },
    { "the accessibility click action", nullptr, 2, bands::c, 17 },
  };
  for (const Case &c : cases)
    {
      SCOPED_TRACE (c.how);
      std::vector<std::string> expected = gui::palette_lines ();
      if (expected.empty ())
        expected.assign (24, "127 127 127"); // no file yet: every swatch holds the default grey
      expected[c.swatch] = line_of (c.colour);

      gui::click (state.swatch_buttons[c.swatch]);
      ASSERT_TRUE (desk::wait_until ([&] { return state.selected_swatch == c.swatch; }));
      gtk_widget_grab_focus (state.eyedropper_button);
      bands::point_at (c.band);
      Clicks clicks;
      if (c.key)
        gui::key (c.key);
      else
        do_accessible_click ();

      EXPECT_TRUE (desk::wait_until ([&] { return gui::palette_lines () == expected; }))
          << "swatch " << c.swatch << " holds "
          << (gui::palette_lines ().size () == 24 ? gui::palette_lines ()[c.swatch] : "nothing");
      EXPECT_EQ (clicks.count, 1);
      EXPECT_EQ (gui::slider_values (), c.colour);
      EXPECT_EQ (gui::text_of (state.rgb_output), rgb_text (c.colour));
      EXPECT_EQ (gui::text_of (state.hex_output), hex_text (c.colour));
      EXPECT_FALSE (state.eyedropper_active);
      EXPECT_EQ (state.grabbed_seat, nullptr);
      EXPECT_STREQ (gtk_button_get_label (GTK_BUTTON (state.eyedropper_button)), "🔍 Sample (hold)");
      // The swatch shows it, inside its selection ring.
      GdkRectangle r = gui::screen_rect (state.swatch_buttons[c.swatch]);
      EXPECT_TRUE (desk::wait_until ([&] {
        desk::Image shot = desk::capture ({ r.x + r.width / 2 - 3, r.y + r.height / 2 - 3, 6, 6 });
        return shot.pixels == std::vector<Rgb> (36, c.colour);
      }));
    }
}

// The press handler takes a mouse press on this route, so the button never sees the click:
// the hold stores once, at its release, and no activation follows it.
TEST_F (KeyboardPick, AMouseClickIsTheHoldAndNoActivation)
{
  gui::click (state.swatch_buttons[6]);
  ASSERT_TRUE (desk::wait_until ([] { return state.selected_swatch == 6; }));
  Clicks clicks;
  gui::click (state.eyedropper_button);
  ASSERT_TRUE (desk::wait_until ([] { return gui::palette_lines ().size () == 24; }));
  desk::run_for (300);
  EXPECT_FALSE (state.eyedropper_active);
  EXPECT_EQ (clicks.count, 0);
  EXPECT_EQ (gui::palette_lines ()[6], line_of (gui::slider_values ()))
      << "the release did not store what the hold sampled";
}
