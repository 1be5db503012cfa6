// The main window as activate builds it: properties, the widget tree, packing, texts, sizes,
// and what the window manager sees of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/state.h"
#include "gui.h"
#include "screen.h"
#include "waiting.h"

namespace
{

// These tests check the built main window against values written out here: properties, event
// masks, nesting, packing, texts, size requests and places on the screen. They read the live
// widgets through the global state and set nothing on them, so the window must already be built
// and shown when they run. For the tree test, flatten walks down from main_box with children_of
// and yields rows to compare with a table. For the layout test, on_screen turns widgets into edges
// in one shared coordinate system, so that neighbours can be compared directly.
std::vector<GtkWidget *>
children_of (GtkWidget *container)
{
  std::vector<GtkWidget *> out;
  GList *list = gtk_container_get_children (GTK_CONTAINER (container));
  for (GList *l = list; l; l = l->next)
    out.push_back (GTK_WIDGET (l->data));
  // The caller owns the list but not the widgets in it, so only the links are freed. The returned
  // pointers are borrowed and hold as long as the widgets live.
  g_list_free (list);
  return out;
}

// One widget of the tree, depth first from main_box: its depth, its kind, for boxes the
// orientation and spacing, how it is packed into its box, and the state field that holds it.
struct TreeRow
{
  int depth;
  GType type;
  int orientation = -1; // -1: not a box
  int spacing = -1;
  gboolean expand = FALSE;
  gboolean fill = FALSE;
  // Null means that the row's identity is not checked; flatten leaves it null in the rows it
  // reads.
  GtkWidget *const *field = nullptr;
};

// Lets a failed expectation name the widget in words. Orientation and spacing are left out for a
// row that is not a box.
std::ostream &
operator<< (std::ostream &out, const TreeRow &r)
{
  out << "depth " << r.depth << " " << g_type_name (r.type);
  if (r.orientation >= 0)
    out << (r.orientation == GTK_ORIENTATION_VERTICAL ? " vertical" : " horizontal") << " spacing "
        << r.spacing;
  return out << (r.expand ? " expand" : "") << (r.fill ? " fill" : "");
}

const char *
css_name_of (GType type)
{
  gpointer klass = g_type_class_ref (type);
  const char *name = gtk_widget_class_get_css_name (GTK_WIDGET_CLASS (klass));
  g_type_class_unref (klass);
  return name;
}

// The boxes are opened, every other widget is a leaf; the packing of a widget outside a box
// reads as FALSE, FALSE.
void
flatten (GtkWidget *w, int depth, std::vector<TreeRow> &rows, std::vector<GtkWidget *> &widgets)
{
  // The members not given keep their defaults, so a leaf's -1 values match a table row that leaves
  // them out.
  TreeRow row{ depth, G_OBJECT_TYPE (w) };
  GtkWidget *parent = gtk_widget_get_parent (w);
  // The parent of main_box is the window, which has no "expand" or "fill" child properties to ask
  // for.
  if (GTK_IS_BOX (parent))
    {
      guint padding = 0;
      GtkPackType pack_type;
      // The values are written through untyped pointers, so each variable must have the property's
      // exact type: a bool in place of gboolean would be overrun. The closing nullptr ends the
      // list.
      gtk_container_child_get (GTK_CONTAINER (parent), w, "expand", &row.expand, "fill", &row.fill,
                               "padding", &padding, "pack-type", &pack_type, nullptr);
      EXPECT_EQ (padding, 0u) << row;
      EXPECT_EQ (pack_type, GTK_PACK_START) << row;
    }
  if (GTK_IS_BOX (w))
    {
      row.orientation = gtk_orientable_get_orientation (GTK_ORIENTABLE (w));
      row.spacing = gtk_box_get_spacing (GTK_BOX (w));
      EXPECT_FALSE (gtk_box_get_homogeneous (GTK_BOX (w))) << row;
    }
  // A box goes in before its children, and both vectors grow together, so widgets[i] is the widget
  // that rows[i] describes.
  rows.push_back (row);
  widgets.push_back (w);
  if (GTK_IS_BOX (w))
    for (GtkWidget *child : children_of (w))
      flatten (child, depth + 1, rows, widgets);
}

// Where a widget is on the screen.
struct Box
{
  // The right and bottom edges lie one past the widget: x 10 and width 20 give right 30. Widgets
  // that just touch therefore have equal edges, which the layout test accepts.
  int left, top, right, bottom;
};

Box
on_screen (GtkWidget *w)
{
  GdkRectangle r = gui::screen_rect (w);
  return { r.x, r.y, r.x + r.width, r.y + r.height };
}

// GTK hands over a newly allocated string, or null without a tooltip. The text is copied before it
// is freed, and null becomes "(none)", since a std::string cannot be built from null.
std::string
tooltip_of (GtkWidget *w)
{
  gchar *t = gtk_widget_get_tooltip_text (w);
  std::string s = t ? t : "(none)";
  g_free (t);
  return s;
}

// Compares the size asked for, not the size the layout gave. A value of -1 means that no size was
// set for that side.
void
expect_size_request (GtkWidget *w, int width, int height)
{
  int rw = 0, rh = 0;
  gtk_widget_get_size_request (w, &rw, &rh);
  EXPECT_EQ (rw, width);
  EXPECT_EQ (rh, height);
}

const char clipboard[] = "\xF0\x9F\x93\x8B";                 // U+1F4CB
// The space after the last escape also ends it, because a hex escape takes in every hex digit that
// follows.
const char sample_hold[] = "\xF0\x9F\x94\x8D Sample (hold)"; // U+1F50D
// These hold the addresses of the state's fields, not their values: the vectors are filled before
// main runs, when no widget exists yet. Dereference them only inside a test.
const std::vector<GtkWidget *const *> channel_sliders
    = { &state.slider_r, &state.slider_g, &state.slider_b };
const std::vector<GtkWidget *const *> channel_entries
    = { &state.entry_r, &state.entry_g, &state.entry_b };

} // namespace

TEST (Window, Properties)
{
  GtkWindow *window = GTK_WINDOW (state.window);
  // Compares the exact type, so a subclass would fail as well.
  EXPECT_EQ (G_OBJECT_TYPE (state.window), GTK_TYPE_APPLICATION_WINDOW);
  EXPECT_STREQ (gtk_window_get_title (window), "Huevane");
  int width = 0, height = 0;
  gtk_window_get_default_size (window, &width, &height);
  EXPECT_EQ (width, 400);
  EXPECT_EQ (height, 300);
  EXPECT_EQ (gtk_container_get_border_width (GTK_CONTAINER (window)), 12u);
  EXPECT_TRUE (gtk_window_get_decorated (window));
  EXPECT_FALSE (gtk_window_get_skip_taskbar_hint (window));
  // The window manager grants the state in its own time and the toolkit learns of it from an
  // event, so it is polled for rather than read once.
  EXPECT_TRUE (desk::wait_until ([] {
    return gdk_window_get_state (gtk_widget_get_window (state.window)) & GDK_WINDOW_STATE_ABOVE;
  })) << "the toolkit never learned that the window is kept above";
}

// GDK_POINTER_MOTION_MASK | GDK_BUTTON_RELEASE_MASK, 516; the toolkit's window asks for button
// releases of its own, pointer motion it does not.
TEST (Window, ReceivesPointerMotionAndButtonRelease)
{
  const int wanted = GDK_POINTER_MOTION_MASK | GDK_BUTTON_RELEASE_MASK;
  // Comparing with the whole mask demands both bits, where a plain nonzero test would pass with
  // one. Other events may be asked for too.
  EXPECT_EQ (gtk_widget_get_events (state.window) & wanted, wanted);
  // The widget's mask is only a request; the mask on the realized GdkWindow decides which events
  // arrive.
  EXPECT_EQ (gdk_window_get_events (gtk_widget_get_window (state.window)) & wanted, wanted);
}

// The window's construction table, written out row by row.
TEST (Window, TreeOrderNestingAndPacking)
{
  const int V = GTK_ORIENTATION_VERTICAL, H = GTK_ORIENTATION_HORIZONTAL;
  const GType box = GTK_TYPE_BOX, label = GTK_TYPE_LABEL, scale = GTK_TYPE_SCALE,
              entry = GTK_TYPE_ENTRY, button = GTK_TYPE_BUTTON;
  const TreeRow expected[] = {
    { 0, box, V, 12 }, // main_box
    { 1, box, V, 6 },  // slider_box
    { 2, box, H, 6 },  // row_r
    { 3, label },      // "R:"
    { 3, scale, -1, -1, TRUE, TRUE, &state.slider_r },
    { 3, entry, -1, -1, FALSE, FALSE, &state.entry_r },
    { 2, box, H, 6 }, // row_g
    { 3, label },     // "G:"
    { 3, scale, -1, -1, TRUE, TRUE, &state.slider_g },
    { 3, entry, -1, -1, FALSE, FALSE, &state.entry_g },
    { 2, box, H, 6 }, // row_b
    { 3, label },     // "B:"
    { 3, scale, -1, -1, TRUE, TRUE, &state.slider_b },
    { 3, entry, -1, -1, FALSE, FALSE, &state.entry_b },
    { 1, box, H, 12, TRUE, TRUE }, // preview_row
    { 2, GTK_TYPE_DRAWING_AREA, -1, -1, FALSE, FALSE, &state.preview_area },
    { 2, box, V, 6, TRUE, TRUE }, // output_box
    { 3, box, H, 6 },             // rgb_row
    { 4, entry, -1, -1, TRUE, TRUE, &state.rgb_output },
    { 4, button, -1, -1, FALSE, FALSE, &state.rgb_copy_button },
    { 3, box, H, 6 }, // hex_row
    { 4, entry, -1, -1, TRUE, TRUE, &state.hex_output },
    { 4, button, -1, -1, FALSE, FALSE, &state.hex_copy_button },
    { 3, button, -1, -1, FALSE, FALSE, &state.eyedropper_button },
    { 3, GTK_TYPE_GRID, -1, -1, FALSE, FALSE, &state.swatch_grid },
  };
  GtkWidget *main_box = gtk_bin_get_child (GTK_BIN (state.window));
  ASSERT_NE (main_box, nullptr);
  std::vector<TreeRow> rows;
  std::vector<GtkWidget *> widgets;
  flatten (main_box, 0, rows, widgets);
  ASSERT_EQ (rows.size (), std::size (expected));
  for (size_t i = 0; i < rows.size (); i++)
    {
      SCOPED_TRACE ("row " + std::to_string (i));
      const TreeRow &want = expected[i], &got = rows[i];
      EXPECT_EQ (got.depth, want.depth) << got;
      // A subclass of the table's widget that draws as it does (the same style node) tells
      // assistive technology more, and is the table's widget to the eye.
      EXPECT_TRUE (g_type_is_a (got.type, want.type)) << got;
      if (g_type_is_a (got.type, want.type))
        {
          EXPECT_STREQ (css_name_of (got.type), css_name_of (want.type)) << got;
        }
      EXPECT_EQ (got.orientation, want.orientation) << got;
      EXPECT_EQ (got.spacing, want.spacing) << got;
      EXPECT_EQ (got.expand, want.expand) << got;
      EXPECT_EQ (got.fill, want.fill) << got;
      if (want.field)
        {
          EXPECT_EQ (widgets[i], *want.field) << "not the widget the state holds";
        }
    }
}

// The same layout as a user sees it: the channel rows above one another, each with its label,
// its slider taking the width left over and its entry at the right edge; below them the
// preview at the left and the column of readouts, eyedropper and swatches at its right, the
// readouts taking the column's width.
TEST (Window, LayoutOnTheScreen)
{
  GtkAllocation window;
  gtk_widget_get_allocation (state.window, &window);
  // Inside the window's border of 12 pixels.
  const int inner_left = on_screen (state.window).left + 12;
  // The right edge is one past the last inner pixel, matching Box.
  const int inner_right = on_screen (state.window).left + window.width - 12;

  int previous_bottom = on_screen (state.window).top;
  for (GtkWidget *const *slider : channel_sliders)
    {
      std::vector<GtkWidget *> row = children_of (gtk_widget_get_parent (*slider));
      ASSERT_EQ (row.size (), 3u);
      Box l = on_screen (row[0]), s = on_screen (row[1]), e = on_screen (row[2]);
      EXPECT_GE (l.top, previous_bottom);
      EXPECT_EQ (l.left, inner_left);
      EXPECT_LE (l.right, s.left);
      EXPECT_LE (s.right, e.left);
      EXPECT_EQ (e.right, inner_right) << "the entry ends at the window's inner edge";
      // 200 is the slider's requested minimum, so it must have grown. In a window 400 wide, 376
      // lie inside the border; the label's 20 and two gaps of 6 leave up to 344 for slider and
      // entry.
      EXPECT_GT (s.right - s.left, 200) << "the slider takes the width left over";
      // The widgets of a row may differ in height, so the next row has to clear the lowest of
      // them.
      previous_bottom = std::max ({ l.bottom, s.bottom, e.bottom });
    }

  Box preview = on_screen (state.preview_area);
  EXPECT_GE (preview.top, previous_bottom);
  EXPECT_EQ (preview.left, inner_left);

  GtkWidget *column[]
      = { state.rgb_output, state.hex_output, state.eyedropper_button, state.swatch_grid };
  // The first readout may start level with the preview's top; each later widget must clear the
  // bottom of the one before.
  int above = preview.top;
  for (GtkWidget *w : column)
    {
      SCOPED_TRACE (G_OBJECT_TYPE_NAME (w));
      Box b = on_screen (w);
      EXPECT_GE (b.left, preview.right) << "right of the preview";
      EXPECT_GE (b.top, above) << "below the one before";
      above = b.bottom;
    }
  // The element type is deduced from the first pair, which is why the second needs only braces.
  for (auto [readout, copy] : { std::pair{ state.rgb_output, state.rgb_copy_button },
                                { state.hex_output, state.hex_copy_button } })
    {
      Box r = on_screen (readout), c = on_screen (copy);
      EXPECT_LE (r.right, c.left);
      EXPECT_EQ (c.right, inner_right) << "the readout takes the column's width";
      // The eyedropper button marks the column's left edge, so together with the check above this
      // spans the full width.
      EXPECT_EQ (r.left, on_screen (state.eyedropper_button).left);
    }
}

TEST (Window, ChannelRows)
{
  const char *labels[] = { "R:", "G:", "B:" };
  for (int ch = 0; ch < 3; ch++)
    {
      SCOPED_TRACE (labels[ch]);
      GtkWidget *slider = *channel_sliders[ch];
      GtkWidget *entry = *channel_entries[ch];
      std::vector<GtkWidget *> row = children_of (gtk_widget_get_parent (slider));
      ASSERT_EQ (row.size (), 3u);
      ASSERT_TRUE (GTK_IS_LABEL (row[0]));
      EXPECT_STREQ (gtk_label_get_label (GTK_LABEL (row[0])), labels[ch]);
      expect_size_request (row[0], 20, -1);

      GtkAdjustment *adj = gtk_range_get_adjustment (GTK_RANGE (slider));
      EXPECT_EQ (gtk_orientable_get_orientation (GTK_ORIENTABLE (slider)),
                 GTK_ORIENTATION_HORIZONTAL);
      EXPECT_EQ (gtk_adjustment_get_lower (adj), 0.0);
      EXPECT_EQ (gtk_adjustment_get_upper (adj), 255.0);
      EXPECT_EQ (gtk_adjustment_get_step_increment (adj), 1.0);
      // A range stops at upper minus page size, so any page size above 0 would put 255 out of
      // reach: 10 would end the slider at 245.
      EXPECT_EQ (gtk_adjustment_get_page_size (adj), 0.0);
      EXPECT_TRUE (gtk_scale_get_draw_value (GTK_SCALE (slider)));
      EXPECT_EQ (gtk_scale_get_value_pos (GTK_SCALE (slider)), GTK_POS_LEFT);
      EXPECT_EQ (gtk_scale_get_digits (GTK_SCALE (slider)), 0);
      expect_size_request (slider, 200, -1);

      // Three characters hold "255" but also "999", so the length alone does not keep the value in
      // range.
      EXPECT_EQ (gtk_entry_get_max_length (GTK_ENTRY (entry)), 3);
      EXPECT_EQ (gtk_entry_get_width_chars (GTK_ENTRY (entry)), 4);
      EXPECT_TRUE (gtk_editable_get_editable (GTK_EDITABLE (entry)));
    }
}

TEST (Window, PreviewReadoutsAndButtons)
{
  expect_size_request (state.preview_area, 100, 100);

  for (GtkWidget *readout : { state.rgb_output, state.hex_output })
    {
      EXPECT_FALSE (gtk_editable_get_editable (GTK_EDITABLE (readout)));
      // 0 means no limit; the longest decimal readout, "255,255,255", takes 11 characters.
      EXPECT_EQ (gtk_entry_get_max_length (GTK_ENTRY (readout)), 0);
    }

  const struct
  {
    GtkWidget *button;
    const char *label;
    const char *tooltip;
  } buttons[] = {
    { state.rgb_copy_button, clipboard, "Copy RGB value" },
    { state.hex_copy_button, clipboard, "Copy hex value" },
    { state.eyedropper_button, sample_hold, "Hold to continuously sample colour from screen" },
  };
  for (const auto &b : buttons)
    {
      SCOPED_TRACE (b.tooltip);
      EXPECT_STREQ (gtk_button_get_label (GTK_BUTTON (b.button)), b.label);
      GtkWidget *label = gtk_bin_get_child (GTK_BIN (b.button));
      ASSERT_TRUE (GTK_IS_LABEL (label));
      // This is the text as displayed, after any markup or mnemonic is taken out, so it must equal
      // the raw label.
      EXPECT_STREQ (gtk_label_get_text (GTK_LABEL (label)), b.label);
      EXPECT_EQ (tooltip_of (b.button), b.tooltip);
    }
}

// No accessible is made to name the controls at start-up: each is named when the toolkit makes
// it, as it does when a screen reader asks (over the bus: tests/app/test_screen_reader.cpp).
TEST (Window, NamesEachControlWhenItsAccessibleIsMadeAndMakesNoneAtStartUp)
{
  EXPECT_EQ (gui::startup ().accessibles_made, 0) << "accessibles made by activate";

  const struct
  {
    GtkWidget *widget;
    AtkRole role;
    const char *name;
  } controls[] = {
    { state.slider_r, ATK_ROLE_SLIDER, "Red" },
    { state.slider_g, ATK_ROLE_SLIDER, "Green" },
    { state.slider_b, ATK_ROLE_SLIDER, "Blue" },
    { state.entry_r, ATK_ROLE_TEXT, "Red" },
    { state.entry_g, ATK_ROLE_TEXT, "Green" },
    { state.entry_b, ATK_ROLE_TEXT, "Blue" },
    { state.rgb_output, ATK_ROLE_TEXT, "RGB value" },
    { state.hex_output, ATK_ROLE_TEXT, "Hex value" },
    { state.preview_area, ATK_ROLE_DRAWING_AREA, "Colour preview" },
    { state.rgb_copy_button, ATK_ROLE_PUSH_BUTTON, "Copy RGB value" },
    { state.hex_copy_button, ATK_ROLE_PUSH_BUTTON, "Copy hex value" },
    { state.eyedropper_button, ATK_ROLE_PUSH_BUTTON, "Sample colour" },
    { state.swatch_buttons[0], ATK_ROLE_RADIO_BUTTON, "Swatch 1" },
    { state.swatch_buttons[23], ATK_ROLE_RADIO_BUTTON, "Swatch 24" },
  };
  for (const auto &c : controls)
    {
      SCOPED_TRACE (c.name);
      AtkObject *accessible = gtk_widget_get_accessible (c.widget);
      EXPECT_STREQ (atk_object_get_name (accessible), c.name);
      EXPECT_EQ (atk_object_get_role (accessible), c.role);
      // Asked again, the same object, named once.
      EXPECT_EQ (gtk_widget_get_accessible (c.widget), accessible);
    }
  // A swatch's description is its colour as the decimal readout shows it: the palette's
  // default grey, 0.5 in each channel, is 127.
  EXPECT_STREQ (atk_object_get_description (gtk_widget_get_accessible (state.swatch_buttons[0])),
                "127,127,127");
}

// The grid's own spacing; its 24 cells are the swatch grid's (tests/palette/test_swatches.cpp).
TEST (Window, SwatchGridSpacing)
{
  GtkGrid *grid = GTK_GRID (state.swatch_grid);
  EXPECT_EQ (gtk_grid_get_row_spacing (grid), 4u);
  EXPECT_EQ (gtk_grid_get_column_spacing (grid), 4u);
}

// Walks the tree with a stack of its own; the order of visits does not matter. Buttons are
// containers too, but their inner labels are not visited.
TEST (Window, EveryWidgetShown)
{
  std::vector<GtkWidget *> pending = { state.window };
  while (!pending.empty ())
    {
      GtkWidget *w = pending.back ();
      pending.pop_back ();
      EXPECT_TRUE (gtk_widget_get_visible (w)) << G_OBJECT_TYPE_NAME (w);
      // Visible is the widget's own flag; mapped also needs its ancestors to be shown.
      EXPECT_TRUE (gtk_widget_get_mapped (w)) << G_OBJECT_TYPE_NAME (w);
      if (GTK_IS_CONTAINER (w) && !GTK_IS_BUTTON (w))
        for (GtkWidget *c : children_of (w))
          pending.push_back (c);
    }
}
