// What the benchmarks do on the X display besides the tests' helpers (desktop.h: XTest input
// and screen pixels, on the same connection): motion sent without waiting, solid colour
// patches and finding another program's window.
#pragma once

#include <string>

#include "colour.h"
#include "display.h"
#include "screen.h"

namespace xdesk
{

// One XTest motion, sent without waiting for the server to handle it; flush () sends it on
// at once, desk::sync () also waits.
void send_motion (int x, int y);
void flush ();

struct Point
{
  int x = 0;
  int y = 0;
};

// A window the server paints by itself in one colour, above everything and unmanaged.
// Returns the centre of the patch.
Point add_patch (int x, int y, int size, Rgb colour);

// A window like a patch, gradient_size pixels square at (x, y), filled with a gradient: the
// pixel at (x + i, y + j) has gradient_colour (i, j). Along its diagonal (i = j) any two
// pixels differ in all three channels. Returns (x, y).
constexpr int gradient_size = 256;
Point add_gradient (int x, int y);
Rgb gradient_colour (int i, int j);

// Raises the patches and gradients above whatever was mapped since they were.
void raise_patches ();

// The top-level client window titled `title` once it is viewable, or 0; its origin in root
// coordinates goes to `origin`.
unsigned long find_viewable (const std::string &title, Point &origin);

} // namespace xdesk

// Monotonic time in microseconds.
long long now_us ();
