// The swatches' focus mark on the screen, in the theme this process runs under
// (tests/palette/meson.build runs it once per theme): a swatch of any colour, focused from the
// keyboard, differs from its unfocused look by 3:1 or more along a closed ring of pixels.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "app/state.h"
#include "colour.h"
#include "desktop.h"
#include "display.h"
#include "gui.h"
#include "palette/swatches.h"
#include "screen.h"
#include "swatch_colour.h"
#include "waiting.h"

// Failures name colours as the readout does.
void
PrintTo (const Rgb &c, std::ostream *out)
{
  *out << rgb_text (c);
}

namespace
{

// WCAG 2's relative luminance of an sRGB colour, and the contrast ratio of two colours.
double
luminance (Rgb c)
{
  auto linear = [] (int channel) {
    double v = channel / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow ((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear (c.r) + 0.7152 * linear (c.g) + 0.0722 * linear (c.b);
}

double
contrast (Rgb a, Rgb b)
{
  double la = luminance (a), lb = luminance (b);
  return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}

Rgb
theme_colour (const char *name)
{
  GdkRGBA c;
  EXPECT_TRUE (gtk_style_context_lookup_color (
      gtk_widget_get_style_context (state.swatch_buttons[0]), name, &c))
      << name;
  return { int (c.red * 255 + 0.5), int (c.green * 255 + 0.5), int (c.blue * 255 + 0.5) };
}

// Of the closed rectangular rings of pixels in a swatch, one at each inset from its edge, the
// one whose weakest pixel differs most from the same pixel of the unfocused swatch.
struct Ring
{
  int inset = -1;
  double weakest = 0; // the contrast of that ring's weakest pixel
};

Ring
strongest_ring (const desk::Image &unfocused, const desk::Image &focused)
{
  Ring best;
  int w = unfocused.area.width, h = unfocused.area.height;
  for (int k = 0; 2 * k < std::min (w, h); k++)
    {
      double weakest = 1e9;
      auto look = [&] (int x, int y) {
        weakest = std::min (weakest, contrast (unfocused.at (x, y), focused.at (x, y)));
      };
      for (int x = k; x < w - k; x++)
        {
          look (x, k);
          look (x, h - 1 - k);
        }
      for (int y = k; y < h - k; y++)
        {
          look (k, y);
          look (w - 1 - k, y);
        }
      if (weakest > best.weakest)
        best = { k, weakest };
    }
  return best;
}

desk::Image
shot_of (int i)
{
  GdkRectangle r = gui::screen_rect (state.swatch_buttons[i]);
  return desktop::capture ({ r.x, r.y, r.width, r.height });
}

int
focused_swatch ()
{
  GtkWidget *focus = gtk_window_get_focus (GTK_WINDOW (state.window));
  for (int i = 0; i < swatch_count; i++)
    if (state.swatch_buttons[i] == focus)
      return i;
  return -1;
}

// Moves the keyboard focus onto a swatch with real keys: Tab until the grid has it, then
// arrows across the grid.
void
focus_by_keys (int target)
{
  for (int n = 0; n < 40 && focused_swatch () < 0; n++)
    gui::key ("Tab");
  ASSERT_GE (focused_swatch (), 0) << "Tab never reached the swatches";
  for (int n = 0; n < 40 && focused_swatch () != target; n++)
    {
      int at = focused_swatch ();
      if (at % 8 != target % 8)
        gui::key (at % 8 < target % 8 ? "Right" : "Left");
      else
        gui::key (at / 8 < target / 8 ? "Down" : "Up");
    }
  ASSERT_EQ (focused_swatch (), target);
  ASSERT_TRUE (gtk_widget_has_visible_focus (state.swatch_buttons[target]));
}

// A cell beside swatch i in its row.
int
neighbour_of (int i)
{
  return i % 8 < 7 ? i + 1 : i - 1;
}

// Draws counted per swatch, so that a look at the screen can wait for the swatch's pixels.
std::array<int, swatch_count> draws{};

gboolean
count_draw (GtkWidget *button, cairo_t *, gpointer)
{
  for (int i = 0; i < swatch_count; i++)
    if (state.swatch_buttons[i] == button)
      draws[i]++;
  return FALSE;
}

// The swatch as the screen shows it now, after a redraw asked for here (so that every change
// made before is in it).
desk::Image
settled_shot_of (int i)
{
  static bool counting = false;
  if (!counting)
    for (GtkWidget *b : state.swatch_buttons)
      g_signal_connect_after (b, "draw", G_CALLBACK (count_draw), nullptr);
  counting = true;
  int before = draws[i];
  gtk_widget_queue_draw (state.swatch_buttons[i]);
  EXPECT_TRUE (desk::wait_until ([&] { return draws[i] > before; }, 5000, "a redraw"));
  gui::settle ();
  return shot_of (i);
}

struct Case
{
  std::string name;
  Rgb colour;
};

std::ostream &
operator<< (std::ostream &out, const Case &c)
{
  return out << c.name << " (" << rgb_text (c.colour) << ")";
}

// Greys from black to white, the theme's own colours, and saturated hues; swatch i shows case i.
std::vector<Case>
colour_cases ()
{
  return { { "black", { 0, 0, 0 } },
           { "grey 30", { 30, 30, 30 } },
           { "grey 60", { 60, 60, 60 } },
           { "grey 90", { 90, 90, 90 } },
           // Where black and white stand out the least: 4.5:1 each.
           { "grey 118", { 118, 118, 118 } },
           { "mid grey", { 127, 127, 127 } },
           { "grey 160", { 160, 160, 160 } },
           { "light grey", { 200, 200, 200 } },
           { "grey 230", { 230, 230, 230 } },
           { "white", { 255, 255, 255 } },
           { "selection", theme_colour ("theme_selected_bg_color") },
           { "window background", theme_colour ("theme_bg_color") },
           { "text", theme_colour ("theme_fg_color") },
           { "red", { 255, 0, 0 } },
           { "green", { 0, 255, 0 } },
           { "blue", { 0, 0, 255 } },
           { "yellow", { 255, 255, 0 } },
           { "cyan", { 0, 255, 255 } },
           { "magenta", { 255, 0, 255 } },
           { "orange", { 255, 128, 0 } },
           { "dark green", { 0, 128, 0 } },
           { "navy", { 0, 0, 128 } },
           { "crimson", { 224, 27, 36 } } };
}

// Puts the cases' colours on the swatches and waits until the screen shows them.
std::vector<Case>
show_cases ()
{
  // The theme eases a button's colours in over a fifth of a second: without its animations, a
  // redraw shows the swatch as it stays.
  g_object_set (gtk_settings_get_default (), "gtk-enable-animations", FALSE, nullptr);
  std::vector<Case> cases = colour_cases ();
  for (size_t i = 0; i < cases.size (); i++)
    state.swatch_colours[i] = swatch_colour (cases[i].colour);
  update_all_swatches ();
  for (size_t i = 0; i < cases.size (); i++)
    {
      desk::Image shot = settled_shot_of (int (i));
      EXPECT_EQ (shot.at (shot.area.width / 2, shot.area.height / 2), cases[i].colour) << cases[i];
    }
  return cases;
}

// Where the mark may go: inside the border and the selected swatch's 3-pixel ring.
GdkRectangle
inner_area (int i)
{
  GtkWidget *b = state.swatch_buttons[i];
  GtkStyleContext *context = gtk_widget_get_style_context (b);
  GtkBorder border;
  gtk_style_context_get_border (context, gtk_style_context_get_state (context), &border);
  int x = border.left + 3, y = border.top + 3;
  return { x, y, gtk_widget_get_allocated_width (b) - x - border.right - 3,
           gtk_widget_get_allocated_height (b) - y - border.bottom - 3 };
}

// Along the middle half of one side (0 left, 1 right, 2 top, 3 bottom) of a swatch's image, the
// line of pixels at that inset from the edge is all of one colour.
bool
side_line_is (const desk::Image &shot, int side, int inset, Rgb colour)
{
  int w = shot.area.width, h = shot.area.height;
  int length = side < 2 ? h : w;
  for (int t = length / 4; t < length - length / 4; t++)
    {
      int x = side == 0 ? inset : side == 1 ? w - 1 - inset : t;
      int y = side == 2 ? inset : side == 3 ? h - 1 - inset : t;
      if (shot.at (x, y) != colour)
        return false;
    }
  return true;
}

// The selected swatch's ring shows along every side: one of the 3 lines of pixels it covers,
// inside the border, is all of the theme's selection colour.
void
expect_selection_ring (const desk::Image &shot, int i, const Case &c, const char *what)
{
  Rgb ring = theme_colour ("theme_selected_bg_color");
  int first = inner_area (i).x - 3;
  for (int side = 0; side < 4; side++)
    {
      bool shown = false;
      for (int inset = first; inset < first + 3; inset++)
        shown = shown || side_line_is (shot, side, inset, ring);
      EXPECT_TRUE (shown) << c << ", " << what << ": no ring along side " << side;
    }
}

// Without the focus, the swatch is its colour all over the area where the mark goes (but for
// the corners, where the selected one's ring rounds off), and the selected one wears its ring.
void
expect_unfocused_look (const desk::Image &shot, int i, const Case &c, bool selected)
{
  GdkRectangle inner = inner_area (i);
  int wrong = 0;
  for (int y = inner.y; y < inner.y + inner.height; y++)
    for (int x = inner.x; x < inner.x + inner.width; x++)
      {
        bool corner = (x == inner.x || x == inner.x + inner.width - 1)
                      && (y == inner.y || y == inner.y + inner.height - 1);
        wrong += shot.at (x, y) != c.colour && !(selected && corner);
      }
  EXPECT_EQ (wrong, 0) << c << ": pixels not of its colour inside the unfocused swatch";
  if (selected)
    expect_selection_ring (shot, i, c, "unfocused");
}

bool
same_pixels (const desk::Image &a, const desk::Image &b)
{
  return a.pixels == b.pixels;
}

// The weakest of the marks seen in one test, for the test's output.
struct Weakest
{
  double contrast = 1e9;
  std::string where;
};

// Focuses swatch i from the keyboard and back off it: the mark stands out by 3:1 along a
// closed ring, the selected swatch keeps its ring, and without the focus the swatch looks
// exactly as before.
void
check_mark (int i, const Case &c, bool selected, Weakest &weakest)
{
  ASSERT_NO_FATAL_FAILURE (focus_by_keys (neighbour_of (i)));
  desk::Image unfocused = settled_shot_of (i);
  expect_unfocused_look (unfocused, i, c, selected);

  ASSERT_NO_FATAL_FAILURE (focus_by_keys (i));
  desk::Image focused = shot_of (i);
  desk::wait_until (
      [&] {
        focused = shot_of (i);
        return strongest_ring (unfocused, focused).weakest >= 3.0;
      },
      3000);
  Ring ring = strongest_ring (unfocused, focused);
  EXPECT_GE (ring.weakest, 3.0) << c << (selected ? ", selected" : "")
                                << ": the best ring, at inset " << ring.inset;
  if (ring.weakest < weakest.contrast)
    weakest = { ring.weakest, rgb_text (c.colour) + " " + c.name + (selected ? ", selected" : "") };
  if (selected)
    expect_selection_ring (focused, i, c, "focused");

  ASSERT_NO_FATAL_FAILURE (focus_by_keys (neighbour_of (i)));
  desk::Image after = shot_of (i);
  EXPECT_TRUE (desk::wait_until (
      [&] {
        after = shot_of (i);
        return same_pixels (after, unfocused);
      },
      3000))
      << c << ": the focus left a mark";
}

// The theme the run asks for is the one in force: the window background its style sheet defines
// (#f6f5f4, #353535, #fdfdfc, #303030).
TEST (SwatchFocus, RunsUnderTheThemeItNames)
{
  const char *theme = g_getenv ("GTK_THEME");
  ASSERT_NE (theme, nullptr);
  struct
  {
    const char *name;
    Rgb background;
  } const backgrounds[] = { { "Adwaita", { 246, 245, 244 } },
                            { "Adwaita:dark", { 53, 53, 53 } },
                            { "HighContrast", { 253, 253, 252 } },
                            { "HighContrastInverse", { 48, 48, 48 } } };
  bool known = false;
  for (const auto &b : backgrounds)
    if (std::string (theme) == b.name)
      {
        known = true;
        EXPECT_EQ (theme_colour ("theme_bg_color"), b.background) << theme;
      }
  EXPECT_TRUE (known) << theme;
}

TEST (SwatchFocus, ContrastIsWcagRatio)
{
  EXPECT_NEAR (contrast ({ 0, 0, 0 }, { 255, 255, 255 }), 21.0, 1e-9);
  EXPECT_NEAR (contrast ({ 119, 119, 119 }, { 255, 255, 255 }), 4.48, 0.005);
  EXPECT_NEAR (contrast ({ 118, 118, 118 }, { 255, 255, 255 }), 4.54, 0.005);
  EXPECT_NEAR (contrast ({ 255, 0, 0 }, { 255, 255, 255 }), 4.0, 0.005);
  EXPECT_DOUBLE_EQ (contrast ({ 10, 200, 30 }, { 10, 200, 30 }), 1.0);
}

TEST (SwatchFocus, KeyboardFocusStandsOutOnEveryColour)
{
  std::vector<Case> cases = show_cases ();
  Weakest weakest;
  for (size_t i = 0; i < cases.size (); i++)
    ASSERT_NO_FATAL_FAILURE (check_mark (int (i), cases[i], false, weakest));
  std::printf ("%s: weakest mark %.2f:1 on %s\n", g_getenv ("GTK_THEME"), weakest.contrast,
               weakest.where.c_str ());
}

TEST (SwatchFocus, SelectedSwatchShowsRingAndFocus)
{
  std::vector<Case> cases = show_cases ();
  Weakest weakest;
  for (size_t i = 0; i < cases.size (); i++)
    {
      gui::click (state.swatch_buttons[i]);
      ASSERT_TRUE (desk::wait_until ([i] { return state.selected_swatch == int (i); }));
      ASSERT_NO_FATAL_FAILURE (check_mark (int (i), cases[i], true, weakest));
    }
  std::printf ("%s: weakest mark %.2f:1 on %s\n", g_getenv ("GTK_THEME"), weakest.contrast,
               weakest.where.c_str ());
}

// Focus given by the pointer shows no mark, as the theme's own focus shows none: the window
// has not been told to show the focus, as when it opened and no key was pressed yet.
TEST (SwatchFocus, PointerFocusShowsNoMark)
{
  std::vector<Case> cases = show_cases ();
  int i = 4;
  state.selected_swatch = i;
  update_all_swatches ();
  ASSERT_NO_FATAL_FAILURE (focus_by_keys (neighbour_of (i)));
  desk::Image unfocused = settled_shot_of (i);
  expect_unfocused_look (unfocused, i, cases[i], true);

  gtk_window_set_focus_visible (GTK_WINDOW (state.window), FALSE);
  gui::click (state.swatch_buttons[i]);
  ASSERT_TRUE (desk::wait_until ([i] { return focused_swatch () == i; }));
  EXPECT_FALSE (gtk_widget_has_visible_focus (state.swatch_buttons[i]));
  EXPECT_TRUE (same_pixels (settled_shot_of (i), unfocused));

  // A key press shows the focus again, where it is.
  gui::key ("Shift_L");
  EXPECT_TRUE (gtk_widget_has_visible_focus (state.swatch_buttons[i]));
  desk::Image focused = shot_of (i);
  EXPECT_TRUE (desk::wait_until (
      [&] {
        focused = shot_of (i);
        return strongest_ring (unfocused, focused).weakest >= 3.0;
      },
      3000));
}

} // namespace
