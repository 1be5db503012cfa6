// Three bands of colour side by side, a, b and c, each `width` device pixels wide, right of
// where the main window opens; the root around them is painted `root` where a test asks.
#pragma once

#include <memory>

#include "colour.h"
#include "screen.h"

namespace bands
{

const Rgb root{ 18, 52, 86 };
const Rgb a{ 201, 13, 77 };
const Rgb b{ 12, 220, 141 };
const Rgb c{ 250, 251, 3 };
constexpr int x = 900, y = 640, width = 100, height = 120;

// Shows the bands and returns once the screen shows them; they go with the window.
std::unique_ptr<desk::PixelWindow> show ();

// Moves the pointer to the middle of band 0, 1 or 2.
void point_at (int band);

} // namespace bands
