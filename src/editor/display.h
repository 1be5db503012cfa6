// Readouts and preview: show the colour the sliders hold.
#pragma once

#include <gtk/gtk.h>

void update_colour_display ();

gboolean on_draw_preview (GtkWidget *widget, cairo_t *cr, gpointer user_data);
