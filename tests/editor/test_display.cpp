// Readouts and preview of the real window, read back from its widgets and from the screen.
#include <gtest/gtest.h>
#include <random>
#include <string>

#include "app/state.h"
#include "desktop.h"
#include "display.h"
#include "editor/channels.h"
#include "editor/display.h"
#include "gui.h"
#include "oracles.h"
#include "probes.h"
#include "screen.h"
#include "waiting.h"

namespace
{

// Every pixel of the preview's allocation on the screen shows the colour.
::testing::AssertionResult
preview_filled_with (Rgb c)
{
  GdkRectangle r = gui::screen_rect (state.preview_area);
  if (r.width <= 0 || r.height <= 0)
    return ::testing::AssertionFailure () << "the preview has no area";
  desk::Image shot = desktop::capture ({ r.x, r.y, r.width, r.height });
  for (int y = 0; y < r.height; y++)
    for (int x = 0; x < r.width; x++)
      if (!(shot.at (x, y) == c))
        return ::testing::AssertionFailure ()
               << "pixel (" << x << "," << y << ") of the " << r.width << "x" << r.height
               << " preview shows " << rgb_text (shot.at (x, y)) << ", not " << rgb_text (c);
  return ::testing::AssertionSuccess ();
}

// Waits for the redraw, then reports on the whole preview.
::testing::AssertionResult
preview_shows (Rgb c)
{
  desk::wait_until ([c] { return bool (preview_filled_with (c)); });
  return preview_filled_with (c);
}

// Nothing of the desktop in front of the preview: no pointer, no tooltip.
void
pointer_away ()
{
  desktop::move_pointer (1279, 1023);
  gui::settle ();
}

Rgb
style_background ()
{
  GtkStyleContext *context = gtk_widget_get_style_context (state.preview_area);
  GdkRGBA *bg = nullptr;
  gtk_style_context_get (context, gtk_style_context_get_state (context), "background-color", &bg,
                         nullptr);
  Rgb c = { int (bg->red * 255 + 0.5), int (bg->green * 255 + 0.5), int (bg->blue * 255 + 0.5) };
  gdk_rgba_free (bg);
  return c;
}

} // namespace

TEST (Display, ReadoutsAndPreviewShowTheSliders)
{
  pointer_away ();
  for (const expected::ReadoutCase &c : expected::readout_cases)
    {
      SCOPED_TRACE (c.rgb);
      set_sliders_from_colour (c.colour.r, c.colour.g, c.colour.b);
      EXPECT_EQ (gui::text_of (state.rgb_output), c.rgb);
      EXPECT_EQ (gui::text_of (state.hex_output), c.hex);
      EXPECT_EQ (style_background (), c.colour);
      EXPECT_TRUE (preview_shows (c.colour));
    }
}

TEST (Display, TypedValueReachesReadoutsAndPreview)
{
  set_sliders_from_colour (0, 171, 0);
  gui::focus (state.entry_r);
  gui::key ("BackSpace");
  gui::type ("255");
  pointer_away ();
  ASSERT_TRUE (desk::wait_until ([] {
    return gui::slider_values () == Rgb{ 255, 171, 0 };
  })) << rgb_text (gui::slider_values ());
  EXPECT_EQ (gui::text_of (state.rgb_output), "255,171,0");
  EXPECT_EQ (gui::text_of (state.hex_output), "#ffab00");
  EXPECT_TRUE (preview_shows ({ 255, 171, 0 }));
}

// Every provider the preview has held is seen by the watch; all but the last must be gone,
// so none of them can still be attached, and the last one is alive and colours the preview.
TEST (Display, OneProviderOfTheProgramAfterManyRefreshes)
{
  gui::ProviderWatch providers ({ state.preview_area });
  std::mt19937 rng (7);
  std::uniform_int_distribution<int> any (-20, 280);
  for (int i = 0; i < 60; i++)
    {
      set_sliders_from_colour (any (rng), any (rng), any (rng));
      update_colour_display ();
    }
  // Then real keys: 77 typed into green, blue moved to its end and one step back.
  set_sliders_from_colour (0, 0, 0);
  gui::focus (state.entry_g);
  gui::key ("BackSpace");
  gui::type ("77");
  gtk_widget_grab_focus (state.slider_b);
  ASSERT_TRUE (desk::wait_until ([] { return gtk_widget_has_focus (state.slider_b); }));
  gui::key ("End");
  gui::key ("Left");
  ASSERT_TRUE (desk::wait_until ([] {
    return gui::slider_values () == Rgb{ 0, 77, 254 };
  })) << rgb_text (gui::slider_values ());

  std::vector<gui::ProviderInstall> seen = providers.installs ();
  EXPECT_GT (seen.size (), 120u);
  EXPECT_EQ (gui::finalized_count (seen), int (seen.size ()) - 1);
  ASSERT_FALSE (seen.back ().finalized);
  GtkCssProvider *current = state.preview_provider;
  EXPECT_EQ (seen.back ().provider, GTK_STYLE_PROVIDER (current));
  for (const gui::ProviderInstall &i : seen)
    EXPECT_EQ (i.priority, guint (GTK_STYLE_PROVIDER_PRIORITY_USER));
  // One reference is the program's, the other the style context's while it is attached.
  EXPECT_EQ (G_OBJECT (current)->ref_count, 2u);
  EXPECT_EQ (style_background (), gui::slider_values ());
  pointer_away ();
  EXPECT_TRUE (preview_shows (gui::slider_values ()));
}

TEST (Display, RefreshWithUnchangedSlidersChangesNoReadout)
{
  set_sliders_from_colour (10, 20, 30);
  pointer_away ();
  {
    gui::SignalCounter changed ({ state.rgb_output, state.hex_output }, "changed");
    update_colour_display ();
    set_sliders_from_colour (10, 20, 30);
    update_colour_display ();
    gui::settle ();
    EXPECT_EQ (changed.count, 0);
    EXPECT_EQ (gui::text_of (state.rgb_output), "10,20,30");
    EXPECT_EQ (gui::text_of (state.hex_output), "#0a141e");
    EXPECT_TRUE (preview_shows ({ 10, 20, 30 }));
  }
  // The same counter does see a real change, on both readouts.
  gui::SignalCounter rgb_changed ({ state.rgb_output }, "changed");
  gui::SignalCounter hex_changed ({ state.hex_output }, "changed");
  set_sliders_from_colour (10, 20, 31);
  EXPECT_GE (rgb_changed.count, 1);
  EXPECT_GE (hex_changed.count, 1);
}

TEST (Display, PreviewFilledEdgeToEdgeAfterResize)
{
  set_sliders_from_colour (200, 30, 90);
  pointer_away ();
  ASSERT_TRUE (preview_shows ({ 200, 30, 90 }));
  GtkAllocation before;
  gtk_widget_get_allocation (state.preview_area, &before);
  EXPECT_EQ (before.width, 100);
  EXPECT_GE (before.height, 100);

  int width = 0, height = 0;
  gtk_window_get_size (GTK_WINDOW (state.window), &width, &height);
  gtk_window_resize (GTK_WINDOW (state.window), width + 200, height + 150);
  ASSERT_TRUE (desk::wait_until (
      [&] {
        GtkAllocation a;
        gtk_widget_get_allocation (state.preview_area, &a);
        return a.height >= before.height + 150;
      },
      5000))
      << "the preview did not grow with the window";
  GtkAllocation after;
  gtk_widget_get_allocation (state.preview_area, &after);
  EXPECT_EQ (after.width, 100);
  EXPECT_TRUE (preview_shows ({ 200, 30, 90 }));

  set_sliders_from_colour (0, 0, 0);
  EXPECT_TRUE (preview_shows ({ 0, 0, 0 }));
}
