// The benchmarks' own X connection: XTest input, screen pixels, solid colour patches and
// finding another program's window.
#pragma once

#include <initializer_list>
#include <string>

#include "colour.h"

namespace xdesk
{

void move_pointer (int x, int y, bool wait = true);
void button (int number, bool down);
void sync ();

// A key by its keysym name, with modifiers held: key ("F4", { "Alt_L" }).
void key (const std::string &keysym, std::initializer_list<const char *> modifiers = {});
void flush ();

Rgb pixel_at (int x, int y);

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
