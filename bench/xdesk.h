// The benchmarks' patches of known colour on the screen, made of the driver's colour windows.
#pragma once

#include "colour.h"

namespace xdesk
{

struct Point
{
  int x = 0;
  int y = 0;
};

// An unmanaged window above everything in one colour, size pixels square at (x, y), kept for
// the whole run. Returns the centre of the patch.
Point add_patch (int x, int y, int size, Rgb colour);

// A window like a patch, gradient_size pixels square at (x, y), filled with a gradient: the
// pixel at (x + i, y + j) has gradient_colour (i, j). Along its diagonal (i = j) any two
// pixels differ in all three channels. Returns (x, y).
constexpr int gradient_size = 256;
Point add_gradient (int x, int y);
Rgb gradient_colour (int i, int j);

// Raises the patches and gradients above whatever was mapped since they were.
void raise_patches ();

} // namespace xdesk

// Monotonic time in microseconds.
long long now_us ();
