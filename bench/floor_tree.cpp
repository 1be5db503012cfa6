// Whether the floor still has the program's widget tree: builds the program's window and a
// floor window in this process and prints the tree of each, one widget a line in tree order (its
// type, text, spacing and other settings, tooltip, size request and allocation), then the
// differences.
// Exits 0 when the two trees are the same, 1 when they differ. Run on a private desktop:
//
//   scripts/with-desktop.sh build-bench/bench/bench-floor-tree
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/state.h"
#include "floor.h"
#include "window.h"

namespace
{

void
describe (GtkWidget *widget, int depth, std::vector<std::string> &lines)
{
  std::string line (depth * 2, ' ');
  line += G_OBJECT_TYPE_NAME (widget);
  if (GTK_IS_BUTTON (widget) && gtk_button_get_label (GTK_BUTTON (widget)))
    line += std::string (" \"") + gtk_button_get_label (GTK_BUTTON (widget)) + "\"";
  else if (GTK_IS_LABEL (widget))
    line += std::string (" \"") + gtk_label_get_text (GTK_LABEL (widget)) + "\"";
  else if (GTK_IS_ENTRY (widget))
    line += std::string (" \"") + gtk_entry_get_text (GTK_ENTRY (widget)) + "\"";
  if (GTK_IS_BOX (widget))
    line += std::string (gtk_orientable_get_orientation (GTK_ORIENTABLE (widget))
                                 == GTK_ORIENTATION_VERTICAL
                             ? " vertical"
                             : " horizontal")
            + " spacing " + std::to_string (gtk_box_get_spacing (GTK_BOX (widget)));
  if (GTK_IS_GRID (widget))
    line += " spacing " + std::to_string (gtk_grid_get_row_spacing (GTK_GRID (widget))) + ","
            + std::to_string (gtk_grid_get_column_spacing (GTK_GRID (widget)));
  if (GTK_IS_SCALE (widget))
    {
      static const char *const sides[] = { "left", "right", "top", "bottom" };
      line += " digits " + std::to_string (gtk_scale_get_digits (GTK_SCALE (widget))) + " value "
              + sides[gtk_scale_get_value_pos (GTK_SCALE (widget))];
    }
  if (GTK_IS_ENTRY (widget))
    line += std::string (gtk_editable_get_editable (GTK_EDITABLE (widget)) ? " editable"
                                                                           : " read-only")
            + " max " + std::to_string (gtk_entry_get_max_length (GTK_ENTRY (widget))) + " chars "
            + std::to_string (gtk_entry_get_width_chars (GTK_ENTRY (widget)));
  if (gchar *tooltip = gtk_widget_get_tooltip_text (widget))
    {
      line += std::string (" tooltip \"") + tooltip + "\"";
      g_free (tooltip);
    }
  int w = 0, h = 0;
  gtk_widget_get_size_request (widget, &w, &h);
  GtkAllocation a;
  gtk_widget_get_allocation (widget, &a);
  line += " request " + std::to_string (w) + "x" + std::to_string (h) + " at "
          + std::to_string (a.x) + "," + std::to_string (a.y) + " " + std::to_string (a.width) + "x"
          + std::to_string (a.height);
  lines.push_back (line);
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

} // namespace

int
main (int argc, char **argv)
{
  gtk_init (&argc, &argv);
  bench::open_window ();
  std::vector<std::string> program = tree_of (state.window);
  bench::close_window ();
  floor_ref::Window *floor = bench::open_floor_window ("Huevane floor tree");
  std::vector<std::string> floor_lines = tree_of (floor->window);
  bench::close_floor_window (floor);

  std::printf ("program's window:\n");
  for (const std::string &l : program)
    std::printf ("  %s\n", l.c_str ());
  std::printf ("floor's window:\n");
  for (const std::string &l : floor_lines)
    std::printf ("  %s\n", l.c_str ());

  int differences = 0;
  size_t n = std::max (program.size (), floor_lines.size ());
  for (size_t i = 0; i < n; i++)
    {
      const std::string p = i < program.size () ? program[i] : "(none)";
      const std::string f = i < floor_lines.size () ? floor_lines[i] : "(none)";
      if (p == f)
        continue;
      if (differences++ == 0)
        std::printf ("differences (line: program | floor):\n");
      std::printf ("  %zu: %s | %s\n", i + 1, p.c_str (), f.c_str ());
    }
  std::printf (differences ? "floor-tree: the trees differ (%d lines)\n"
                           : "floor-tree: the trees are the same (%d differences)\n",
               differences);
  return differences ? 1 : 0;
}
