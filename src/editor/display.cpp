// Readouts and preview: show the colour the sliders hold.
#include "editor/display.h"

#include "app/state.h"
#include "colour.h"
#include "editor/current_colour.h"
#include "widget_style.h"

void
update_colour_display ()
{
  Rgb c = current_colour ();
  std::string hex = hex_text (c);
  gtk_entry_set_text (GTK_ENTRY (state.rgb_output), rgb_text (c).c_str ());
  gtk_entry_set_text (GTK_ENTRY (state.hex_output), hex.c_str ());

  replace_style_provider (state.preview_area, state.preview_provider, preview_css (hex));
}

gboolean
on_draw_preview (GtkWidget *widget, cairo_t *cr, gpointer)
{
  GtkStyleContext *context = gtk_widget_get_style_context (widget);
  int height = gtk_widget_get_allocated_height (widget);
  int width = gtk_widget_get_allocated_width (widget);
  gtk_render_background (context, cr, 0, 0, width, height);
  return FALSE;
}
