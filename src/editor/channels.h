// Channel controls: the three sliders hold the current colour, the entries follow them.
#pragma once

#include <gtk/gtk.h>

#include "colour.h"

// The current colour, read from the sliders.
Rgb current_colour ();

// Makes a colour current (each value brought into 0..255) and refreshes everything.
void set_sliders_from_colour (gint r, gint g, gint b);

void update_entries_from_sliders ();

void on_slider_changed (GtkRange *range, gpointer user_data);
void on_entry_changed (GtkEditable *editable, gpointer user_data);
