// The colour of the screen pixel under the pointer.
#pragma once

#include <optional>

#include "colour.h"

// The colour of the device pixel under the pointer, read from the screen anew; none when the
// read fails.
std::optional<Rgb> colour_at_pointer ();

// Makes the colour of the screen pixel under the pointer current; a failed read changes
// nothing.
void sample_colour_at_pointer ();
