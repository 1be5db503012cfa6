// Colouring a widget through a style provider of its own.
#include "widget_style.h"

// Swaps a widget's style sheet instead of stacking another one; provider must be null before the
// first call, and afterwards it holds the only handle by which the next call can find the old
// sheet.
void
replace_style_provider (GtkWidget *widget, GtkCssProvider *&provider, const std::string &css)
{
  GtkStyleContext *context = gtk_widget_get_style_context (widget);
  if (provider)
    {
      gtk_style_context_remove_provider (context, GTK_STYLE_PROVIDER (provider));
      g_object_unref (provider);
    }
  provider = gtk_css_provider_new ();
  gtk_css_provider_load_from_data (provider, css.c_str (), -1, nullptr);
  gtk_style_context_add_provider (context, GTK_STYLE_PROVIDER (provider),
                                  GTK_STYLE_PROVIDER_PRIORITY_USER);
  gtk_widget_queue_draw (widget);
}
