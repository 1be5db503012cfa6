// The floor the benchmarks measure the program against (bench/floor.h) is the program's window
// with nothing but the chain every change of colour runs: it must have the program's widget
// tree, or the benchmarks set the program against another window. Both windows are built here,
// on one desktop, and described widget by widget in tree order, each widget as the toolkit
// draws and lays it out: its GTK class (a subclass that only tells assistive technology more,
// such as the swatches' buttons, counts as the GTK class it derives from), its CSS node and
// style classes, its texts and settings, how it is packed, its size request and its allocation.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/state.h"
#include "floor.h"
#include "gui.h"
#include "waiting.h"

namespace
{

// The nearest of the widget's types that the toolkit itself defines.
std::string
gtk_class_of (GtkWidget *widget)
{
  GType type = G_OBJECT_TYPE (widget);
  while (type && !g_str_has_prefix (g_type_name (type), "Gtk"))
    type = g_type_parent (type);
  return type ? g_type_name (type) : "(no GTK class)";
}

std::string
style_classes_of (GtkWidget *widget)
{
  GList *classes = gtk_style_context_list_classes (gtk_widget_get_style_context (widget));
  std::vector<std::string> names;
  for (GList *c = classes; c; c = c->next)
    names.push_back (static_cast<const char *> (c->data));
  g_list_free (classes);
  std::sort (names.begin (), names.end ());
  std::string text;
  for (const std::string &n : names)
    text += "." + n;
  return text;
}

std::string
quoted (const char *text)
{
  return std::string (" \"") + (text ? text : "") + "\"";
}

// How the widget sits in its parent: a box's packing, a grid's cell.
std::string
packing_of (GtkWidget *widget)
{
  GtkWidget *parent = gtk_widget_get_parent (widget);
  if (GTK_IS_BOX (parent))
    {
      gboolean expand = FALSE, fill = FALSE;
      guint padding = 0;
      GtkPackType pack_type = GTK_PACK_START;
      gtk_box_query_child_packing (GTK_BOX (parent), widget, &expand, &fill, &padding, &pack_type);
      return std::string (" packed") + (pack_type == GTK_PACK_START ? " start" : " end")
             + (expand ? " expand" : "") + (fill ? " fill" : "") + " padding "
             + std::to_string (padding);
    }
  if (GTK_IS_GRID (parent))
    {
      int left = 0, top = 0, width = 0, height = 0;
      gtk_container_child_get (GTK_CONTAINER (parent), widget, "left-attach", &left, "top-attach",
                               &top, "width", &width, "height", &height, nullptr);
      return " cell " + std::to_string (left) + "," + std::to_string (top) + " "
             + std::to_string (width) + "x" + std::to_string (height);
    }
  return "";
}

// Whatever of the widget's own settings changes what is drawn or how it is laid out.
std::string
settings_of (GtkWidget *widget)
{
  std::string s;
  if (GTK_IS_BUTTON (widget) && gtk_button_get_label (GTK_BUTTON (widget)))
    s += quoted (gtk_button_get_label (GTK_BUTTON (widget)));
  else if (GTK_IS_LABEL (widget))
    s += quoted (gtk_label_get_text (GTK_LABEL (widget)));
  if (GTK_IS_BOX (widget))
    s += std::string (gtk_orientable_get_orientation (GTK_ORIENTABLE (widget))
                              == GTK_ORIENTATION_VERTICAL
                          ? " vertical"
                          : " horizontal")
         + " spacing " + std::to_string (gtk_box_get_spacing (GTK_BOX (widget)))
         + (gtk_box_get_homogeneous (GTK_BOX (widget)) ? " homogeneous" : "");
  if (GTK_IS_GRID (widget))
    s += " spacing " + std::to_string (gtk_grid_get_row_spacing (GTK_GRID (widget))) + ","
         + std::to_string (gtk_grid_get_column_spacing (GTK_GRID (widget)));
  if (GTK_IS_RANGE (widget))
    {
      GtkAdjustment *a = gtk_range_get_adjustment (GTK_RANGE (widget));
      gchar *range
          = g_strdup_printf (" range %g..%g step %g page %g value %g", gtk_adjustment_get_lower (a),
                             gtk_adjustment_get_upper (a), gtk_adjustment_get_step_increment (a),
                             gtk_adjustment_get_page_increment (a), gtk_adjustment_get_value (a));
      s += range;
      g_free (range);
    }
  if (GTK_IS_SCALE (widget))
    {
      static const char *const sides[] = { "left", "right", "top", "bottom" };
      GtkScale *scale = GTK_SCALE (widget);
      s += " digits " + std::to_string (gtk_scale_get_digits (scale))
           + (gtk_scale_get_draw_value (scale) ? " value " : " no value ")
           + sides[gtk_scale_get_value_pos (scale)];
    }
  if (GTK_IS_ENTRY (widget))
    {
      GtkEntry *entry = GTK_ENTRY (widget);
      s += quoted (gtk_entry_get_text (entry))
           + (gtk_editable_get_editable (GTK_EDITABLE (widget)) ? " editable" : " read-only")
           + " max " + std::to_string (gtk_entry_get_max_length (entry)) + " chars "
           + std::to_string (gtk_entry_get_width_chars (entry)) + " xalign "
           + std::to_string (gtk_entry_get_alignment (entry));
    }
  if (GTK_IS_CONTAINER (widget))
    s += " border " + std::to_string (gtk_container_get_border_width (GTK_CONTAINER (widget)));
  if (gchar *tooltip = gtk_widget_get_tooltip_text (widget))
    {
      s += " tooltip" + quoted (tooltip);
      g_free (tooltip);
    }
  return s;
}

std::string
geometry_of (GtkWidget *widget)
{
  int w = 0, h = 0;
  gtk_widget_get_size_request (widget, &w, &h);
  GtkAllocation a;
  gtk_widget_get_allocation (widget, &a);
  return " align " + std::to_string (gtk_widget_get_halign (widget)) + ","
         + std::to_string (gtk_widget_get_valign (widget)) + " expand "
         + std::to_string (gtk_widget_get_hexpand (widget)) + ","
         + std::to_string (gtk_widget_get_vexpand (widget)) + " margins "
         + std::to_string (gtk_widget_get_margin_start (widget)) + ","
         + std::to_string (gtk_widget_get_margin_end (widget)) + ","
         + std::to_string (gtk_widget_get_margin_top (widget)) + ","
         + std::to_string (gtk_widget_get_margin_bottom (widget)) + " request " + std::to_string (w)
         + "x" + std::to_string (h) + " at " + std::to_string (a.x) + "," + std::to_string (a.y)
         + " " + std::to_string (a.width) + "x" + std::to_string (a.height)
         + (gtk_widget_get_visible (widget) ? "" : " hidden");
}

void
describe (GtkWidget *widget, int depth, std::vector<std::string> &lines)
{
  lines.push_back (std::string (depth * 2, ' ') + gtk_class_of (widget) + " <"
                   + gtk_widget_class_get_css_name (GTK_WIDGET_GET_CLASS (widget)) + ">"
                   + style_classes_of (widget) + settings_of (widget) + packing_of (widget)
                   + geometry_of (widget));
  if (GTK_IS_CONTAINER (widget))
    {
      GList *children = gtk_container_get_children (GTK_CONTAINER (widget));
      for (GList *c = children; c; c = c->next)
        describe (GTK_WIDGET (c->data), depth + 1, lines);
      g_list_free (children);
    }
}

std::vector<std::string>
tree_of (GtkWidget *window)
{
  std::vector<std::string> lines;
  describe (window, 0, lines);
  return lines;
}

// Both trees, and the lines where they part, for a failure's message.
std::string
comparison (const std::vector<std::string> &program, const std::vector<std::string> &floor)
{
  std::string text = "the program's window:\n";
  for (const std::string &l : program)
    text += "  " + l + "\n";
  text += "the floor's window:\n";
  for (const std::string &l : floor)
    text += "  " + l + "\n";
  text += "differences (line: program | floor):\n";
  for (size_t i = 0; i < std::max (program.size (), floor.size ()); i++)
    {
      const std::string p = i < program.size () ? program[i] : "(none)";
      const std::string f = i < floor.size () ? floor[i] : "(none)";
      if (p != f)
        text += "  " + std::to_string (i + 1) + ": " + p + " | " + f + "\n";
    }
  return text;
}

// A floor window beside the program's, on the program's application, once it is on screen and
// laid out; destroyed with the object.
class FloorWindow
{
public:
  FloorWindow ()
      : w (floor_ref::build (gtk_window_get_application (GTK_WINDOW (state.window)),
                             "Huevane floor"))
  {
    EXPECT_TRUE (desk::wait_until (
        [this] {
          GdkWindow *window = gtk_widget_get_window (w->window);
          return window && gdk_window_is_viewable (window)
                 && gtk_widget_get_allocated_width (w->preview_area) > 1;
        },
        10000, "the floor's window to be shown and laid out"));
    gui::settle ();
  }
  ~FloorWindow ()
  {
    gtk_widget_destroy (w->window);
    gui::settle ();
    delete w;
  }
  FloorWindow (const FloorWindow &) = delete;
  FloorWindow &operator= (const FloorWindow &) = delete;

  floor_ref::Window *const w;
};

class FloorTree : public ::testing::Test
{
protected:
  void
  SetUp () override
  {
    gui::restore_startup ();
  }
};

TEST_F (FloorTree, FloorWindowHasTheProgramsTree)
{
  FloorWindow floor;
  std::vector<std::string> program = tree_of (state.window);
  std::vector<std::string> floor_lines = tree_of (floor.w->window);
  EXPECT_TRUE (program == floor_lines) << comparison (program, floor_lines);

  // The description reaches every widget the window is known to hold, each as its GTK class.
  auto count = [&program] (const std::string &what) {
    return std::count_if (program.begin (), program.end (), [&what] (const std::string &l) {
      return l.find (what) != std::string::npos;
    });
  };
  EXPECT_EQ (count ("GtkButton <button> border 0 cell "), 24)
      << "the swatches, as buttons without a label in the grid's cells";
  EXPECT_EQ (count ("GtkScale <scale>"), 3);
  EXPECT_EQ (count ("GtkEntry <entry>"), 5);
  EXPECT_EQ (count ("GtkDrawingArea <widget>"), 1);
}

// Each drift that makes the floor another window is told apart from the program's tree:
// a change the floor's code could make without the program's.
TEST_F (FloorTree, DriftFromTheProgramsTreeIsSeen)
{
  struct Drift
  {
    const char *what;
    std::function<void (floor_ref::Window *)> make;
  };
  const Drift drifts[] = {
    { "a channel row's spacing",
      [] (floor_ref::Window *w) {
        GtkBox *row = GTK_BOX (gtk_widget_get_parent (w->slider_g));
        gtk_box_set_spacing (row, gtk_box_get_spacing (row) + 1);
      } },
    { "the eyedropper's label",
      [] (floor_ref::Window *w) {
        gtk_button_set_label (GTK_BUTTON (w->eyedropper_button), "S");
      } },
    { "a swatch's size",
      [] (floor_ref::Window *w) { gtk_widget_set_size_request (w->swatch_buttons[5], 30, 32); } },
    { "a style class on an entry",
      [] (floor_ref::Window *w) {
        gtk_style_context_add_class (gtk_widget_get_style_context (w->entry_b), "dim-label");
      } },
    { "a swatch of another kind",
      [] (floor_ref::Window *w) {
        GtkWidget *toggle = gtk_toggle_button_new ();
        gtk_widget_set_size_request (toggle, 32, 32);
        gtk_container_remove (GTK_CONTAINER (w->swatch_grid), w->swatch_buttons[0]);
        gtk_grid_attach (GTK_GRID (w->swatch_grid), toggle, 0, 0, 1, 1);
        gtk_widget_show (toggle);
        w->swatch_buttons[0] = toggle;
      } },
    { "a slider's range",
      [] (floor_ref::Window *w) {
        gtk_range_set_range (GTK_RANGE (w->slider_b), 0, 100);
        gtk_range_set_value (GTK_RANGE (w->slider_b), 128);
      } },
  };
  std::vector<std::string> program = tree_of (state.window);
  for (const Drift &d : drifts)
    {
      FloorWindow floor;
      d.make (floor.w);
      gui::settle ();
      EXPECT_FALSE (tree_of (floor.w->window) == program) << d.what << " went unseen";
    }
}

} // namespace
