// The main window as activate builds it: properties, the widget tree, packing, texts, sizes,
// and what the window manager sees of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <gdk/gdkx.h>
#include <string>
#include <vector>

#include "app/state.h"
#include "e2e.h"
#include "gui.h"

namespace
{

std::vector<GtkWidget *>
children_of (GtkWidget *container)
{
  std::vector<GtkWidget *> out;
  GList *list = gtk_container_get_children (GTK_CONTAINER (container));
  for (GList *l = list; l; l = l->next)
    out.push_back (GTK_WIDGET (l->data));
  g_list_free (list);
  return out;
}

// One widget of the expected tree: its kind, for boxes the orientation and spacing, how it is
// packed into its parent box, and the state field that must hold it.
struct Node
{
  const char *name;
  GType type;
  gboolean expand = FALSE;
  gboolean fill = FALSE;
  GtkWidget *const *field = nullptr;
  GtkOrientation orientation = GTK_ORIENTATION_HORIZONTAL;
  int spacing = -1; // -1: not a box
  std::vector<Node> children = {};
};

Node
box (const char *name, GtkOrientation o, int spacing, gboolean expand, std::vector<Node> children)
{
  return { name, GTK_TYPE_BOX, expand, expand, nullptr, o, spacing, std::move (children) };
}

Node
leaf (const char *name, GType type, gboolean expand, GtkWidget *const *field = nullptr)
{
  return { name, type, expand, expand, field };
}

Node
channel_row (const char *name, GtkWidget *const *slider, GtkWidget *const *entry)
{
  return box (name, GTK_ORIENTATION_HORIZONTAL, 6, FALSE,
              { leaf ("label", GTK_TYPE_LABEL, FALSE),
                leaf ("slider", GTK_TYPE_SCALE, TRUE, slider),
                leaf ("entry", GTK_TYPE_ENTRY, FALSE, entry) });
}

void
expect_tree (GtkWidget *w, const Node &n, const std::string &path)
{
  SCOPED_TRACE (path);
  ASSERT_EQ (G_OBJECT_TYPE (w), n.type) << G_OBJECT_TYPE_NAME (w);
  if (n.field)
    {
      EXPECT_EQ (w, *n.field) << "not the widget the state holds";
    }
  GtkWidget *parent = gtk_widget_get_parent (w);
  if (GTK_IS_BOX (parent))
    {
      gboolean expand, fill;
      guint padding;
      GtkPackType pack_type;
      gtk_container_child_get (GTK_CONTAINER (parent), w, "expand", &expand, "fill", &fill,
                               "padding", &padding, "pack-type", &pack_type, nullptr);
      EXPECT_EQ (expand, n.expand) << "expand";
      EXPECT_EQ (fill, n.fill) << "fill";
      EXPECT_EQ (padding, 0u) << "padding";
      EXPECT_EQ (pack_type, GTK_PACK_START);
    }
  if (n.spacing < 0)
    return;
  EXPECT_EQ (gtk_orientable_get_orientation (GTK_ORIENTABLE (w)), n.orientation);
  EXPECT_EQ (gtk_box_get_spacing (GTK_BOX (w)), n.spacing);
  EXPECT_FALSE (gtk_box_get_homogeneous (GTK_BOX (w)));
  std::vector<GtkWidget *> kids = children_of (w);
  ASSERT_EQ (kids.size (), n.children.size ());
  for (size_t i = 0; i < kids.size (); i++)
    expect_tree (kids[i], n.children[i], path + "/" + n.children[i].name);
}

std::string
tooltip_of (GtkWidget *w)
{
  gchar *t = gtk_widget_get_tooltip_text (w);
  std::string s = t ? t : "(none)";
  g_free (t);
  return s;
}

void
expect_size_request (GtkWidget *w, int width, int height)
{
  int rw = 0, rh = 0;
  gtk_widget_get_size_request (w, &rw, &rh);
  EXPECT_EQ (rw, width);
  EXPECT_EQ (rh, height);
}

const char clipboard[] = "\xF0\x9F\x93\x8B";                 // U+1F4CB
const char sample_hold[] = "\xF0\x9F\x94\x8D Sample (hold)"; // U+1F50D
const std::vector<GtkWidget *const *> channel_sliders
    = { &state.slider_r, &state.slider_g, &state.slider_b };
const std::vector<GtkWidget *const *> channel_entries
    = { &state.entry_r, &state.entry_g, &state.entry_b };

} // namespace

TEST (Window, Properties)
{
  GtkWindow *window = GTK_WINDOW (state.window);
  EXPECT_EQ (G_OBJECT_TYPE (state.window), GTK_TYPE_APPLICATION_WINDOW);
  EXPECT_STREQ (gtk_window_get_title (window), "Huevane");
  int width = 0, height = 0;
  gtk_window_get_default_size (window, &width, &height);
  EXPECT_EQ (width, 400);
  EXPECT_EQ (height, 300);
  EXPECT_EQ (gtk_container_get_border_width (GTK_CONTAINER (window)), 12u);
  EXPECT_TRUE (gtk_window_get_decorated (window));
  EXPECT_FALSE (gtk_window_get_skip_taskbar_hint (window));
  EXPECT_TRUE (gui::wait_for ([] {
    return gdk_window_get_state (gtk_widget_get_window (state.window)) & GDK_WINDOW_STATE_ABOVE;
  })) << "the toolkit never learned that the window is kept above";
}

// GDK_POINTER_MOTION_MASK | GDK_BUTTON_RELEASE_MASK, 516; the toolkit's window asks for button
// releases of its own, pointer motion it does not.
TEST (Window, ReceivesPointerMotionAndButtonRelease)
{
  const int wanted = GDK_POINTER_MOTION_MASK | GDK_BUTTON_RELEASE_MASK;
  EXPECT_EQ (gtk_widget_get_events (state.window) & wanted, wanted);
  EXPECT_EQ (gdk_window_get_events (gtk_widget_get_window (state.window)) & wanted, wanted);
}

// Read from the X server with the helpers' own connection, as the window manager left them.
TEST (Window, WindowManagerSeesTitleAndKeepAbove)
{
  e2e::Xid xid = GDK_WINDOW_XID (gtk_widget_get_window (state.window));
  std::vector<e2e::Xid> managed = e2e::managed_windows ();
  EXPECT_NE (std::find (managed.begin (), managed.end (), xid), managed.end ())
      << "the window manager does not manage the window";
  EXPECT_EQ (e2e::net_wm_name (xid), "Huevane");
  EXPECT_EQ (e2e::wm_name (xid), "Huevane");
  std::vector<std::string> wm_state;
  EXPECT_TRUE (gui::wait_for ([&] {
    wm_state = e2e::net_wm_state (xid);
    return std::find (wm_state.begin (), wm_state.end (), "_NET_WM_STATE_ABOVE") != wm_state.end ();
  }));
  EXPECT_EQ (std::find (wm_state.begin (), wm_state.end (), "_NET_WM_STATE_SKIP_TASKBAR"),
             wm_state.end ());
  // Decorated: the window manager's frame adds a title bar above the window.
  e2e::Rect client = e2e::client_rect (xid);
  e2e::Rect frame = e2e::frame_rect (xid);
  EXPECT_GT (frame.height, client.height);
}

TEST (Window, TreeOrderNestingAndPacking)
{
  const auto V = GTK_ORIENTATION_VERTICAL;
  const auto H = GTK_ORIENTATION_HORIZONTAL;
  Node main_box = box (
      "main_box", V, 12, FALSE,
      { box ("slider_box", V, 6, FALSE,
             { channel_row ("row_r", &state.slider_r, &state.entry_r),
               channel_row ("row_g", &state.slider_g, &state.entry_g),
               channel_row ("row_b", &state.slider_b, &state.entry_b) }),
        box ("preview_row", H, 12, TRUE,
             { leaf ("preview_area", GTK_TYPE_DRAWING_AREA, FALSE, &state.preview_area),
               box ("output_box", V, 6, TRUE,
                    { box ("rgb_row", H, 6, FALSE,
                           { leaf ("rgb_output", GTK_TYPE_ENTRY, TRUE, &state.rgb_output),
                             leaf ("rgb_copy_button", GTK_TYPE_BUTTON, FALSE,
                                   &state.rgb_copy_button) }),
                      box ("hex_row", H, 6, FALSE,
                           { leaf ("hex_output", GTK_TYPE_ENTRY, TRUE, &state.hex_output),
                             leaf ("hex_copy_button", GTK_TYPE_BUTTON, FALSE,
                                   &state.hex_copy_button) }),
                      leaf ("eyedropper_button", GTK_TYPE_BUTTON, FALSE, &state.eyedropper_button),
                      leaf ("swatch_grid", GTK_TYPE_GRID, FALSE, &state.swatch_grid) }) }) });
  GtkWidget *child = gtk_bin_get_child (GTK_BIN (state.window));
  ASSERT_NE (child, nullptr);
  expect_tree (child, main_box, "main_box");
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
      EXPECT_EQ (gtk_adjustment_get_page_size (adj), 0.0);
      EXPECT_TRUE (gtk_scale_get_draw_value (GTK_SCALE (slider)));
      EXPECT_EQ (gtk_scale_get_value_pos (GTK_SCALE (slider)), GTK_POS_LEFT);
      EXPECT_EQ (gtk_scale_get_digits (GTK_SCALE (slider)), 0);
      expect_size_request (slider, 200, -1);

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
      EXPECT_STREQ (gtk_label_get_text (GTK_LABEL (label)), b.label);
      EXPECT_EQ (tooltip_of (b.button), b.tooltip);
    }
}

TEST (Window, SwatchGridOf24LabelLessButtons)
{
  GtkGrid *grid = GTK_GRID (state.swatch_grid);
  EXPECT_EQ (gtk_grid_get_row_spacing (grid), 4u);
  EXPECT_EQ (gtk_grid_get_column_spacing (grid), 4u);
  EXPECT_EQ (children_of (state.swatch_grid).size (), 24u);
  for (int i = 0; i < 24; i++)
    {
      SCOPED_TRACE ("swatch " + std::to_string (i));
      GtkWidget *b = state.swatch_buttons[i];
      ASSERT_NE (b, nullptr);
      EXPECT_EQ (G_OBJECT_TYPE (b), GTK_TYPE_BUTTON);
      EXPECT_EQ (gtk_widget_get_parent (b), state.swatch_grid);
      EXPECT_EQ (gtk_grid_get_child_at (grid, i % 8, i / 8), b);
      int width = 0, height = 0;
      gtk_container_child_get (GTK_CONTAINER (grid), b, "width", &width, "height", &height,
                               nullptr);
      EXPECT_EQ (width, 1);
      EXPECT_EQ (height, 1);
      expect_size_request (b, 32, 32);
      EXPECT_EQ (gtk_button_get_label (GTK_BUTTON (b)), nullptr);
      EXPECT_EQ (gtk_bin_get_child (GTK_BIN (b)), nullptr);
      EXPECT_EQ (tooltip_of (b), "(none)");
    }
}

TEST (Window, EveryWidgetShown)
{
  std::vector<GtkWidget *> pending = { state.window };
  while (!pending.empty ())
    {
      GtkWidget *w = pending.back ();
      pending.pop_back ();
      EXPECT_TRUE (gtk_widget_get_visible (w)) << G_OBJECT_TYPE_NAME (w);
      EXPECT_TRUE (gtk_widget_get_mapped (w)) << G_OBJECT_TYPE_NAME (w);
      if (GTK_IS_CONTAINER (w) && !GTK_IS_BUTTON (w))
        for (GtkWidget *c : children_of (w))
          pending.push_back (c);
    }
}
