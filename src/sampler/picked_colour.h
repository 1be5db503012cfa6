// A colour answered by the desktop's own picker, as channel values.
#pragma once

#include "colour.h"

// A picked component (0 to 1) as the nearest channel value: halves round up, and whatever lies
// outside 0..255 once scaled (or is not a number) is brought into it.
int channel_from_picked_component (double component);

Rgb colour_from_picked (double red, double green, double blue);
