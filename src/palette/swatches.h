// The swatch grid: 24 buttons coloured from the palette, one of them selected.
#pragma once

#include <gtk/gtk.h>

// Creates the 24 swatch buttons in the grid, wires their clicks and styles them all.
void populate_swatch_grid ();

// Restyles one swatch from its colour, with the selection ring when it is the selected one,
// and tells assistive technology its colour and whether it is checked. Indices outside 0..23
// are ignored.
void update_swatch_display (int index);

void update_all_swatches ();

void on_swatch_clicked (GtkButton *button, gpointer user_data);
