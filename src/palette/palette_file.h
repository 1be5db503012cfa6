// Where the palette lives, and moving its colours between the file and the swatches.
#pragma once

#include <glib.h>

// The palette file's path, newly allocated (release with g_free): $HOME/.config/HuevaneColours.
gchar *get_config_path ();

// Fills all 24 swatch colours: the default grey, then whatever the palette file supplies.
void load_colours ();

// Writes the 24 swatch colours to the palette file (see write_palette_file), creating its
// directory first.
void save_colours ();
