// Known colours on the screen for the sampler's tests: the root window painted one colour and
// plain X windows of the test's own, each pixel coloured as the test asks.
#pragma once

#include <functional>
#include <vector>

#include "colour.h"

namespace screen_colours
{

// Paints the root window with one colour (xsetroot -solid) and waits until it shows.
void paint_root (Rgb colour);

// Shows an unmanaged window at (x, y), width × height, in device pixels of the screen, with
// pixel (i, j) of colour (i, j); returns once the screen shows it. The window stays until
// hidden.
unsigned long show_pattern (int x, int y, int width, int height,
                            const std::function<Rgb (int, int)> &colour);
void hide (unsigned long window);

// Several screen pixels in one read, row by row, from a rectangle in device pixels.
std::vector<Rgb> pixels_in (int x, int y, int width, int height);

// Where a window's top-left pixel is on the screen, in device pixels.
void device_origin (unsigned long window, int &x, int &y);

} // namespace screen_colours

// Three bands of colour side by side, a, b and c, each `width` device pixels wide, right of
// where the main window opens; the root around them is painted `root` where a test asks.
namespace bands
{

const Rgb root{ 18, 52, 86 };
const Rgb a{ 201, 13, 77 };
const Rgb b{ 12, 220, 141 };
const Rgb c{ 250, 251, 3 };
constexpr int x = 900, y = 640, width = 100, height = 120;

// Shows the bands and returns once the screen shows them, with their window for
// screen_colours::hide.
unsigned long show ();

// Moves the pointer to the middle of band 0, 1 or 2.
void point_at (int band);

} // namespace bands
