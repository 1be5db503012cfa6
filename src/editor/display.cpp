// Readouts and preview: show the colour the sliders hold.
#include "editor/display.h"

#include "app/state.h"
#include "colour.h"
#include "editor/channels.h"

void
update_colour_display ()
{
  Rgb c = current_colour ();
  std::string hex = hex_text (c);
  gtk_entry_set_text (GTK_ENTRY (state.rgb_output), rgb_text (c).c_str ());
  gtk_entry_set_text (GTK_ENTRY (state.hex_output), hex.c_str ());

  std::string css = preview_css (hex);
  GtkStyleContext *context = gtk_widget_get_style_context (state.preview_area);
  if (state.preview_provider)
    {
      gtk_style_context_remove_provider (context, GTK_STYLE_PROVIDER (state.preview_provider));
      g_object_unref (state.preview_provider);
      state.preview_provider = nullptr;
    }
  state.preview_provider = gtk_css_provider_new ();
  gtk_css_provider_load_from_data (state.preview_provider, css.c_str (), -1, nullptr);
  gtk_style_context_add_provider (context, GTK_STYLE_PROVIDER (state.preview_provider),
                                  GTK_STYLE_PROVIDER_PRIORITY_USER);
  gtk_widget_queue_draw (state.preview_area);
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
