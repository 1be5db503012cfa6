// The palette on a path: 24 colours read from and written to a file, with no state of the
// program's. The palette file's functions (palette_file.h) are built on these.
#pragma once

#include <array>
#include <vector>

#include "colour.h"
#include "palette/swatch_count.h"

// The complete triples at the start of the file, at most 24, each value clamped to 0..255;
// none if the file cannot be opened. Reads no further than the 24th triple or the point where
// the format stops, so a device or a pipe that never ends holds nothing up; a FIFO with no
// writer is waited for, as fopen waits.
std::vector<Rgb> read_palette_file (const char *path);

// Writes the 24 colours to the file, without a word on failure. A regular file of the user's
// is replaced only by a completely written new one, and a missing one is created so; anything
// else (a device, a FIFO, a file with other names or another owner, one in a directory that
// takes no new file) is rewritten in place, and a FIFO with no reader is passed over. A save
// also removes the temporary files that earlier saves, killed mid-write, left beside it.
void write_palette_file (const char *path, const std::array<Rgb, swatch_count> &colours);
