// A colour answered by the desktop's own picker, as channel values.
#pragma once

#include <optional>

#include "colour.h"

// A picked component (0 to 1) as the nearest channel value: halves round up, and whatever lies
// outside 0..255 once scaled is brought into it. Not for a NaN, which colour_from_picked refuses.
int channel_from_picked_component (double component);

// The three components as a colour; none if any of them is not a number.
std::optional<Rgb> colour_from_picked (double red, double green, double blue);
