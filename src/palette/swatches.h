// The swatch grid: 24 buttons coloured from the palette, one of them selected.
#pragma once

#include <gtk/gtk.h>

#include "colour.h"

// Creates the 24 swatch buttons in the grid, wires their clicks and styles them all.
void populate_swatch_grid ();

// Restyles one swatch from its colour, with the selection ring when it is the selected one,
// and tells assistive technology its colour and whether it is checked. Indices outside 0..23
// are ignored.
void update_swatch_display (int index);

void update_all_swatches ();

// Keeps the colour in the selected swatch, restyles it and rewrites the palette file, in that
// order; with no swatch selected, nothing.
void store_in_selected_swatch (Rgb colour);

void on_swatch_clicked (GtkButton *button, gpointer user_data);
