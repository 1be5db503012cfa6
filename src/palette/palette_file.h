// Where the palette lives, and reading and writing it.
#pragma once

#include <glib.h>

// The palette file's path, newly allocated (release with g_free): $HOME/.config/HuevaneColours.
gchar *get_config_path ();

// Fills all 24 swatch colours: the default grey, then whatever the palette file supplies.
void load_colours ();

// Replaces the palette file with the 24 swatch colours. The old file stays as it was unless
// the new one was written completely.
void save_colours ();
