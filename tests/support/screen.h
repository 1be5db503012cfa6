// The screen as a person at the desk sees it: pixels read back from the root window, and
// windows of the driver's own that show known colours.
#pragma once

#include <functional>
#include <vector>

#include "colour.h"

namespace desk
{

// An X window id (Xlib's Window), kept out of Xlib's headers.
using Xid = unsigned long;

// A rectangle in root-window coordinates, in the screen's device pixels.
struct Rect
{
  int x = 0, y = 0, width = 0, height = 0;
};

// The colour of one screen pixel; (-1, -1, -1) where it cannot be read.
Rgb pixel_at (int x, int y);

// Screen pixels of a rectangle, read back in one request; the part off the screen is cut
// away (area tells what was read).
struct Image
{
  Rect area;
  std::vector<Rgb> pixels; // row by row
  Rgb
  at (int x, int y) const
  {
    return pixels[size_t (y) * area.width + x];
  }
};
Image capture (Rect area);

// Areas of the image filled solidly with one colour: connected pixels of that colour that lie
// on horizontal and vertical runs of at least min_run pixels (text and edges do not count).
// In root coordinates, in the order of their first pixel row by row (top-left first).
std::vector<Rect> solid_areas (const Image &image, Rgb colour, int min_run = 8);

// Paints the root window with one colour (xsetroot -solid) and waits until it shows.
void paint_root (Rgb colour);

// A window of the driver's own that shows known colours, destroyed by the destructor.
struct ColourWindow
{
  Xid id = 0;
  // Filled with one colour. A managed one is placed where asked by the window manager, above
  // the others with keep_above; an unmanaged one is placed by nobody but us.
  ColourWindow (Rect where, Rgb colour, bool keep_above, bool managed = true);
  // Unmanaged and above the others, pixel (i, j) of colour (i, j); returns once the screen
  // shows it.
  ColourWindow (Rect where, const std::function<Rgb (int, int)> &colour);
  // The same with pixel values of the screen's visual, row by row: a pattern on a screen of
  // any depth.
  ColourWindow (Rect where, const std::vector<unsigned long> &pixels);
  ~ColourWindow ();
  // Back above whatever was mapped since.
  void raise () const;
  ColourWindow (const ColourWindow &) = delete;
  ColourWindow &operator= (const ColourWindow &) = delete;
};

} // namespace desk
