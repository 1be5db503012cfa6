// Where the palette lives, and reading and writing it.
#pragma once

#include <glib.h>

// The palette file's path, newly allocated (release with g_free): $HOME/.config/HuevaneColours.
gchar *get_config_path ();

// Fills all 24 swatch colours: the default grey, then whatever the palette file supplies.
void load_colours ();

// Writes the 24 swatch colours to the palette file, without a word on failure. A regular
// file of the user's is replaced only by a completely written new one; anything else (a
// device, a FIFO, a file with other names or another owner, one in a directory that takes
// no new file) is rewritten in place.
void save_colours ();
