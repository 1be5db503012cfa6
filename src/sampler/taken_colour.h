// Where a colour the eyedropper takes at once goes: the one place that applies, keeps and
// tells it.
#pragma once

#include "colour.h"

// Makes the colour current, keeps it in the selected swatch (if one is) and has a screen
// reader say what was taken and where it went.
void take_colour (Rgb colour);
