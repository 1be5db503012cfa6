// What the benchmarks do on the X display besides the tests' helpers (desktop.h: XTest input
// and screen pixels, on the same connection): motion sent without waiting, solid colour
// patches and finding another program's window.
#pragma once

#include <string>

#include "colour.h"
#include "desktop.h"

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

// The top-level client window titled `title` once it is viewable, or 0; its origin in root
// coordinates goes to `origin`.
unsigned long find_viewable (const std::string &title, Point &origin);

} // namespace xdesk

// Monotonic time in microseconds.
long long now_us ();
