// The screen of the X display, pixel by pixel: rectangles and images of it, areas of one colour,
// the root window's colour, and X windows of the driver's own that show known pixels. Reading
// the screen, whichever the desktop, is desktop.h's capture and pixel_at.
#pragma once

#include <functional>
#include <string>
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

// Screen pixels of a rectangle (desktop::capture); the part off the screen is cut away (area
// tells what was read).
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

// Areas of the image filled solidly with one colour: connected pixels of that colour that lie
// on horizontal and vertical runs of at least min_run pixels (text and edges do not count).
// In root coordinates, in the order of their first pixel row by row (top-left first).
std::vector<Rect> solid_areas (const Image &image, Rgb colour, int min_run = 8);

// Paints the root window with one colour (xsetroot -solid) and waits until it shows.
void paint_root (Rgb colour);

// An X window of the driver's own on $DISPLAY that shows known pixels, destroyed by the
// destructor: what desktop::ColourWindow is made of on every desktop, and, on the plain X server,
// the windows that no window manager places, patterns, and raw pixel values at any depth.
struct PixelWindow
{
  Xid id = 0;
  // Filled with one colour. A managed one is placed where asked by the window manager, above
  // the others with keep_above; an unmanaged one is placed by nobody but us.
  PixelWindow (Rect where, Rgb colour, bool keep_above, bool managed = true);
  // Unmanaged and above the others, pixel (i, j) of colour (i, j); returns once the screen
  // shows it.
  PixelWindow (Rect where, const std::function<Rgb (int, int)> &colour);
  // The same with pixel values of the screen's visual, row by row: a pattern on a screen of
  // any depth.
  PixelWindow (Rect where, const std::vector<unsigned long> &pixels);
  ~PixelWindow ();
  // Back above whatever was mapped since.
  void raise () const;
  // Its title (WM_NAME), by which a desktop's list of windows names it.
  void set_title (const std::string &title) const;
  PixelWindow (const PixelWindow &) = delete;
  PixelWindow &operator= (const PixelWindow &) = delete;
};

} // namespace desk
