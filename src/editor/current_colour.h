// The current colour: the three sliders are its only store.
#pragma once

#include "colour.h"

// The current colour, read from the sliders.
Rgb current_colour ();
