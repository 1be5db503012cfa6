// The swatch grid on the real window, started with tests/data/24-lines.txt as its palette:
// layout, style texts, real clicks, providers, and the pixels on the screen.
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "app/state.h"
#include "colour.h"
#include "display.h"
#include "editor/channels.h"
#include "files.h"
#include "gui.h"
#include "oracles.h"
#include "palette/swatches.h"
#include "probes.h"
#include "screen.h"
#include "swatch_colour.h"
#include "waiting.h"

namespace
{

std::vector<GtkWidget *>
swatch_widgets ()
{
  return { state.swatch_buttons.begin (), state.swatch_buttons.end () };
}

int
swatch_of (GtkWidget *button)
{
  for (int i = 0; i < swatch_count; i++)
    if (state.swatch_buttons[i] == button)
      return i;
  return -1;
}

// The swatches restyled, in order.
std::vector<int>
restyled (const gui::ProviderWatch &watch)
{
  std::vector<int> order;
  for (const gui::ProviderInstall &i : watch.added ())
    order.push_back (swatch_of (i.widget));
  return order;
}

// What the toolkit makes of a swatch's style sheet, put on a button of the test's own: the
// background colour, whether the theme's gradient still covers it, and whether the sheet
// draws the ring (the toolkit cannot be asked for a box shadow).
struct SwatchStyle
{
  Rgb background;
  bool gradient;
  bool ring;

  friend bool operator== (const SwatchStyle &, const SwatchStyle &) = default;
};

std::ostream &
operator<< (std::ostream &out, const SwatchStyle &s)
{
  return out << "background " << rgb_text (s.background) << (s.gradient ? ", gradient" : "")
             << (s.ring ? ", ring" : "");
}

SwatchStyle
style_of_sheet (const std::string &css)
{
  GtkWidget *button = g_object_ref_sink (gtk_button_new ());
  GtkCssProvider *provider = gtk_css_provider_new ();
  gtk_css_provider_load_from_data (provider, css.c_str (), -1, nullptr);
  GtkStyleContext *context = gtk_widget_get_style_context (button);
  gtk_style_context_add_provider (context, GTK_STYLE_PROVIDER (provider),
                                  GTK_STYLE_PROVIDER_PRIORITY_USER);
  GdkRGBA *bg = nullptr;
  cairo_pattern_t *image = nullptr;
  gtk_style_context_get (context, GTK_STATE_FLAG_NORMAL, "background-color", &bg,
                         "background-image", &image, nullptr);
  SwatchStyle style{ { int (bg->red * 255 + 0.5), int (bg->green * 255 + 0.5),
                       int (bg->blue * 255 + 0.5) },
                     image != nullptr,
                     css.find ("box-shadow") != std::string::npos };
  gdk_rgba_free (bg);
  if (image)
    cairo_pattern_destroy (image);
  g_object_unref (provider);
  g_object_unref (button);
  return style;
}

// The style of the provider the program holds for swatch i.
SwatchStyle
style_of_swatch (int i)
{
  gchar *s = gtk_css_provider_to_string (state.swatch_providers[i]);
  SwatchStyle style = style_of_sheet (s);
  g_free (s);
  return style;
}

// The palette's colour on a plain fill, with the ring on the selected swatch only.
SwatchStyle
expected_style (int i, bool selected)
{
  return { expected::fixture_colour (i), false, selected };
}

// Keeps the pointer off the window, so no swatch is hovered while its pixels are read.
void
move_pointer_away ()
{
  GdkRectangle w = gui::screen_rect (state.window);
  desk::move_pointer (w.x + w.width + 20 < 1280 ? w.x + w.width + 20 : w.x - 20, w.y + 10);
  gui::settle ();
}

Rgb
selection_colour ()
{
  GdkRGBA c;
  gtk_style_context_lookup_color (gtk_widget_get_style_context (state.swatch_buttons[0]),
                                  "theme_selected_bg_color", &c);
  return { int (c.red * 255 + 0.5), int (c.green * 255 + 0.5), int (c.blue * 255 + 0.5) };
}

// What the screen shows of one swatch: its fill at the centre and the band 2 pixels inside
// each side (just within the border, in the middle of the 3-pixel ring).
struct SwatchPixels
{
  Rgb centre;
  std::array<Rgb, 4> band; // left, right, top, bottom
};

SwatchPixels
pixels_of (int i)
{
  GdkRectangle r = gui::screen_rect (state.swatch_buttons[i]);
  int cx = r.x + r.width / 2, cy = r.y + r.height / 2;
  return { desk::pixel_at (cx, cy),
           { desk::pixel_at (r.x + 2, cy), desk::pixel_at (r.x + r.width - 3, cy),
             desk::pixel_at (cx, r.y + 2), desk::pixel_at (cx, r.y + r.height - 3) } };
}

// The ring on the selected swatch only, and every swatch filled with its own colour.
bool
screen_shows_ring_on (int selected)
{
  Rgb ring = selection_colour ();
  for (int i = 0; i < swatch_count; i++)
    {
      SwatchPixels p = pixels_of (i);
      if (p.centre != expected::fixture_colour (i))
        return false;
      if (i == selected)
        {
          for (const Rgb &b : p.band)
            if (b != ring)
              return false;
        }
      // The theme shades the top and bottom edges of a plain button; the sides show the fill.
      else if (p.band[0] != expected::fixture_colour (i)
               || p.band[1] != expected::fixture_colour (i))
        return false;
    }
  return true;
}

struct FileStamp
{
  std::string bytes;
  gint64 mtime_ns;
};

FileStamp
stamp (const std::string &path)
{
  struct stat st;
  if (stat (path.c_str (), &st) != 0)
    return { "<missing>", 0 };
  return { desk::read_file (path), st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec };
}

} // namespace

TEST (Swatches, StartUpShowsThePaletteInARowMajorGridOfPlainButtons)
{
  EXPECT_EQ (gui::startup ().selected_swatch, -1);
  // One provider per swatch before the window was shown, each on its own swatch, none with
  // the ring.
  std::vector<int> at_start_up;
  gui::ProviderWatch since_start (swatch_widgets (), gui::ProviderWatch::From::process_start);
  for (const gui::ProviderInstall &i : since_start.installs ())
    if (i.before_shown)
      {
        int swatch = swatch_of (i.widget);
        at_start_up.push_back (swatch);
        EXPECT_EQ (style_of_sheet (i.css), expected_style (swatch, false)) << swatch;
        EXPECT_EQ (i.priority, guint (GTK_STYLE_PROVIDER_PRIORITY_USER)) << swatch;
      }
  std::vector<int> in_order (swatch_count);
  for (int i = 0; i < swatch_count; i++)
    in_order[i] = i;
  EXPECT_EQ (at_start_up, in_order);

  GList *children = gtk_container_get_children (GTK_CONTAINER (state.swatch_grid));
  EXPECT_EQ (g_list_length (children), 24u);
  g_list_free (children);
  for (int i = 0; i < swatch_count; i++)
    {
      GtkWidget *b = state.swatch_buttons[i];
      ASSERT_NE (b, nullptr) << i;
      // A button to the eye: GTK's own or one that draws as it does.
      EXPECT_TRUE (GTK_IS_BUTTON (b)) << i;
      EXPECT_STREQ (gtk_widget_class_get_css_name (GTK_WIDGET_GET_CLASS (b)), "button") << i;
      EXPECT_EQ (gtk_widget_get_parent (b), state.swatch_grid) << i;
      EXPECT_EQ (gtk_grid_get_child_at (GTK_GRID (state.swatch_grid), i % 8, i / 8), b) << i;
      int left = -1, top = -1, width = -1, height = -1, w = -1, h = -1;
      gtk_container_child_get (GTK_CONTAINER (state.swatch_grid), b, "left-attach", &left,
                               "top-attach", &top, "width", &width, "height", &height, nullptr);
      EXPECT_EQ (left, i % 8) << i;
      EXPECT_EQ (top, i / 8) << i;
      EXPECT_EQ (width, 1) << i;
      EXPECT_EQ (height, 1) << i;
      gtk_widget_get_size_request (b, &w, &h);
      EXPECT_EQ (w, 32) << i;
      EXPECT_EQ (h, 32) << i;
      EXPECT_EQ (gtk_button_get_label (GTK_BUTTON (b)), nullptr) << i;
      EXPECT_EQ (gtk_bin_get_child (GTK_BIN (b)), nullptr) << i;
      EXPECT_EQ (gtk_widget_get_tooltip_text (b), nullptr) << i;
      // No name of its own: the toolkit then gives the type's.
      EXPECT_STREQ (gtk_widget_get_name (b), G_OBJECT_TYPE_NAME (b)) << i;
      GList *classes = gtk_style_context_list_classes (gtk_widget_get_style_context (b));
      EXPECT_EQ (classes, nullptr) << i;
      g_list_free (classes);

      EXPECT_EQ (swatch_channels (state.swatch_colours[i]), expected::fixture_colour (i)) << i;
      EXPECT_EQ (style_of_swatch (i), expected_style (i, false)) << i;
    }

  gchar *theme = nullptr;
  g_object_get (gtk_settings_get_default (), "gtk-theme-name", &theme, nullptr);
  EXPECT_STREQ (theme, "Adwaita");
  g_free (theme);
  EXPECT_TRUE (style_of_sheet ("").gradient) << "the theme's buttons wear no gradient to hide";
  move_pointer_away ();
  EXPECT_TRUE (desk::wait_until ([] { return screen_shows_ring_on (-1); }));

  // The screen itself places each colour in its cell: the cells of the grid are evenly
  // spaced from the top-left one, whatever the buttons say of themselves.
  GdkRectangle first = gui::screen_rect (state.swatch_buttons[0]);
  GdkRectangle last = gui::screen_rect (state.swatch_buttons[23]);
  double step_x = (last.x - first.x) / 7.0, step_y = (last.y - first.y) / 2.0;
  EXPECT_GT (step_x, 32);
  EXPECT_GT (step_y, 32);
  for (int i = 0; i < swatch_count; i++)
    EXPECT_EQ (desk::pixel_at (int (first.x + first.width / 2 + (i % 8) * step_x),
                               int (first.y + first.height / 2 + (i / 8) * step_y)),
               expected::fixture_colour (i))
        << "cell of swatch " << i;
}

TEST (Swatches, RestyleIgnoresIndicesOutsideTheGrid)
{
  auto providers = state.swatch_providers;
  gui::ProviderWatch watch (swatch_widgets ());
  update_swatch_display (-1);
  update_swatch_display (24);
  EXPECT_EQ (state.swatch_providers, providers);
  EXPECT_EQ (restyled (watch), std::vector<int>{});
}

TEST (Swatches, ClicksSelectRestyleOldSwatchFirstAndNeverWriteThePalette)
{
  const FileStamp before = stamp (gui::palette_path ());
  ASSERT_NE (before.bytes, "<missing>");

  auto watch = std::make_unique<gui::ProviderWatch> (swatch_widgets ());
  gui::click (state.swatch_buttons[5]);
  ASSERT_TRUE (desk::wait_until ([] { return state.selected_swatch == 5; }));
  EXPECT_EQ (restyled (*watch), std::vector<int>{ 5 });
  EXPECT_EQ (gui::slider_values (), expected::fixture_colour (5));
  EXPECT_EQ (gui::entry_values (), expected::fixture_colour (5));
  EXPECT_EQ (gui::text_of (state.rgb_output), "26,74,89");
  EXPECT_EQ (style_of_swatch (5), expected_style (5, true));

  watch = std::make_unique<gui::ProviderWatch> (swatch_widgets ());
  gui::click (state.swatch_buttons[12]);
  ASSERT_TRUE (desk::wait_until ([] { return state.selected_swatch == 12; }));
  EXPECT_EQ (restyled (*watch), (std::vector<int>{ 5, 12 }));
  EXPECT_EQ (style_of_swatch (5), expected_style (5, false));
  EXPECT_EQ (style_of_swatch (12), expected_style (12, true));
  EXPECT_EQ (gui::slider_values (), expected::fixture_colour (12));
  move_pointer_away ();
  EXPECT_TRUE (desk::wait_until ([] { return screen_shows_ring_on (12); }));

  // Moving the sliders changes the current colour only; a second click brings the stored one back.
  set_sliders_from_colour (1, 2, 3);
  desk::run_for (50);
  EXPECT_TRUE (screen_shows_ring_on (12));
  watch = std::make_unique<gui::ProviderWatch> (swatch_widgets ());
  gui::click (state.swatch_buttons[12]);
  EXPECT_TRUE (
      desk::wait_until ([] { return gui::slider_values () == expected::fixture_colour (12); }));
  EXPECT_EQ (gui::entry_values (), expected::fixture_colour (12));
  EXPECT_EQ (state.selected_swatch, 12);
  EXPECT_EQ (restyled (*watch), std::vector<int>{ 12 });
  EXPECT_EQ (style_of_swatch (12), expected_style (12, true));

  const FileStamp after = stamp (gui::palette_path ());
  EXPECT_EQ (after.bytes, before.bytes);
  EXPECT_EQ (after.mtime_ns, before.mtime_ns);

  // Without a palette file, clicks do not create one.
  ASSERT_EQ (g_unlink (gui::palette_path ().c_str ()), 0);
  gui::click (state.swatch_buttons[23]);
  gui::click (state.swatch_buttons[0]);
  ASSERT_TRUE (desk::wait_until ([] { return state.selected_swatch == 0; }));
  EXPECT_FALSE (g_file_test (gui::palette_path ().c_str (), G_FILE_TEST_EXISTS));
  EXPECT_EQ (gui::slider_values (), expected::fixture_colour (0));
}

// What assistive technology hears of swatches' checked states: "Swatch n checked" or
// "... unchecked", in the order told.
struct CheckedLog
{
  std::vector<std::string> heard;
  std::vector<std::pair<AtkObject *, gulong>> connections;

  explicit CheckedLog (std::initializer_list<int> indices)
  {
    for (int i : indices)
      {
        AtkObject *accessible = gtk_widget_get_accessible (state.swatch_buttons[i]);
        gulong id = g_signal_connect (
            accessible, "state-change::checked",
            G_CALLBACK (+[] (AtkObject *object, const char *, gboolean on, gpointer self) {
              static_cast<CheckedLog *> (self)->heard.push_back (
                  std::string (atk_object_get_name (object)) + (on ? " checked" : " unchecked"));
            }),
            this);
        connections.emplace_back (accessible, id);
      }
  }
  ~CheckedLog ()
  {
    for (auto &[accessible, id] : connections)
      g_signal_handler_disconnect (accessible, id);
  }
};

bool
checked (int index)
{
  AtkStateSet *states
      = atk_object_ref_state_set (gtk_widget_get_accessible (state.swatch_buttons[index]));
  bool on = atk_state_set_contains_state (states, ATK_STATE_CHECKED);
  g_object_unref (states);
  return on;
}

TEST (Swatches, AssistiveTechnologyHearsEachSelectionChangeOnceAndEachSwatchsColour)
{
  CheckedLog log ({ 5, 12 });
  EXPECT_FALSE (checked (5));
  EXPECT_FALSE (checked (12));

  gui::click (state.swatch_buttons[5]);
  ASSERT_TRUE (desk::wait_until ([] { return state.selected_swatch == 5; }));
  EXPECT_EQ (log.heard, std::vector<std::string>{ "Swatch 6 checked" });
  EXPECT_TRUE (checked (5));
  // Its colour as the decimal readout shows it once the swatch's colour is current.
  EXPECT_EQ (atk_object_get_description (gtk_widget_get_accessible (state.swatch_buttons[5])),
             gui::text_of (state.rgb_output));

  gui::click (state.swatch_buttons[12]);
  ASSERT_TRUE (desk::wait_until ([] { return state.selected_swatch == 12; }));
  EXPECT_EQ (log.heard, (std::vector<std::string>{ "Swatch 6 checked", "Swatch 6 unchecked",
                                                   "Swatch 13 checked" }));
  EXPECT_FALSE (checked (5));
  EXPECT_TRUE (checked (12));

  // Selected again: nothing changes, nothing is told.
  gui::click (state.swatch_buttons[12]);
  desk::run_for (50);
  EXPECT_EQ (log.heard.size (), 3u);
  EXPECT_TRUE (checked (12));
}

TEST (Swatches, EachSwatchKeepsExactlyOneProviderThroughManyRestyles)
{
  for (int i : { 3, 3, 17, 8, 7, 23, 16, 0, 15, 9 })
    gui::click (state.swatch_buttons[i]);
  ASSERT_TRUE (desk::wait_until ([] { return state.selected_swatch == 9; }));
  GRand *rand = g_rand_new_with_seed (11);
  for (int n = 0; n < 500; n++)
    update_swatch_display (g_rand_int_range (rand, 0, swatch_count));
  g_rand_free (rand);
  update_all_swatches ();
  gui::settle ();

  gui::ProviderWatch since_start (swatch_widgets (), gui::ProviderWatch::From::process_start);
  std::vector<gui::ProviderInstall> installed = since_start.installs ();
  EXPECT_GT (installed.size (), 24u + 500u);
  // The last provider put on each swatch is the one the program holds, and alive; every
  // earlier one is finalized.
  std::array<int, swatch_count> last{};
  for (size_t n = 0; n < installed.size (); n++)
    last[swatch_of (installed[n].widget)] = int (n);
  int alive = 0;
  for (size_t n = 0; n < installed.size (); n++)
    {
      const gui::ProviderInstall &i = installed[n];
      int swatch = swatch_of (i.widget);
      bool current = int (n) == last[swatch];
      EXPECT_EQ (i.finalized, !current) << "provider " << n << " of swatch " << swatch;
      EXPECT_EQ (i.priority, 800u) << "provider " << n << " of swatch " << swatch;
      if (current)
        {
          EXPECT_EQ (i.provider, GTK_STYLE_PROVIDER (state.swatch_providers[swatch]));
        }
      alive += !i.finalized;
    }
  EXPECT_EQ (alive, 24);
  for (int i = 0; i < swatch_count; i++)
    EXPECT_EQ (style_of_swatch (i), expected_style (i, i == 9)) << i;
  move_pointer_away ();
  EXPECT_TRUE (desk::wait_until ([] { return screen_shows_ring_on (9); }));
}
