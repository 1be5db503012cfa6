// The swatches' focus mark, drawn on top of the theme's button.
#include "palette/swatch_focus.h"

namespace
{

// The selected swatch's ring is a 3-pixel inset shadow inside the border (swatch_css): the
// mark lies just within it, so that the selected swatch shows both.
constexpr int selection_ring_width = 3;
constexpr int line_width = 2;

// A frame line_width wide whose outer edge is the rectangle given, filled with one colour.
void
fill_frame (cairo_t *cr, int x, int y, int width, int height, double grey)
{
  cairo_rectangle (cr, x, y, width, height);
  cairo_rectangle (cr, x + line_width, y + line_width, width - 2 * line_width,
                   height - 2 * line_width);
  cairo_set_source_rgb (cr, grey, grey, grey);
  cairo_fill (cr);
}

gboolean
on_swatch_draw (GtkWidget *button, cairo_t *cr, gpointer)
{
  if (!gtk_widget_has_visible_focus (button))
    return FALSE;
  GtkStyleContext *context = gtk_widget_get_style_context (button);
  GtkBorder border;
  gtk_style_context_get_border (context, gtk_style_context_get_state (context), &border);
  int x = border.left + selection_ring_width, y = border.top + selection_ring_width;
  int width = gtk_widget_get_allocated_width (button) - x - border.right - selection_ring_width;
  int height = gtk_widget_get_allocated_height (button) - y - border.bottom - selection_ring_width;
  if (width <= 4 * line_width || height <= 4 * line_width)
    return FALSE;
  cairo_save (cr);
  // Whole pixels, so that each line is one solid colour with no blended edge.
  cairo_set_antialias (cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_fill_rule (cr, CAIRO_FILL_RULE_EVEN_ODD);
  // Black outside, white inside: of a swatch of any colour, one of them stands out by 4.5:1.
  fill_frame (cr, x, y, width, height, 0.0);
  fill_frame (cr, x + line_width, y + line_width, width - 2 * line_width, height - 2 * line_width,
              1.0);
  cairo_restore (cr);
  return FALSE;
}

// The window shows the focus from the first key pressed in it on, but redraws nothing then: the
// swatch that has the focus already is redrawn with its mark.
void
on_window_focus_visible_changed (GObject *, GParamSpec *, gpointer button)
{
  if (gtk_widget_has_focus (GTK_WIDGET (button)))
    gtk_widget_queue_draw (GTK_WIDGET (button));
}

void
on_swatch_hierarchy_changed (GtkWidget *button, GtkWidget *previous_toplevel, gpointer)
{
  if (GTK_IS_WINDOW (previous_toplevel))
    g_signal_handlers_disconnect_by_func (previous_toplevel,
                                          gpointer (on_window_focus_visible_changed), button);
  GtkWidget *toplevel = gtk_widget_get_toplevel (button);
  if (GTK_IS_WINDOW (toplevel))
    g_signal_connect_object (toplevel, "notify::focus-visible",
                             G_CALLBACK (on_window_focus_visible_changed), button,
                             GConnectFlags (0));
}

} // namespace

void
add_swatch_focus_mark (GtkWidget *button)
{
  g_signal_connect_after (button, "draw", G_CALLBACK (on_swatch_draw), nullptr);
  g_signal_connect (button, "hierarchy-changed", G_CALLBACK (on_swatch_hierarchy_changed), nullptr);
  on_swatch_hierarchy_changed (button, nullptr, nullptr);
}
