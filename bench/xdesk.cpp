// The benchmarks' patches of known colour on the screen.
#include "xdesk.h"

#include <ctime>
#include <memory>
#include <vector>

#include "screen.h"

namespace xdesk
{

namespace
{

std::vector<std::unique_ptr<desk::PixelWindow>> patches;

} // namespace

Point
add_patch (int x, int y, int size, Rgb colour)
{
  patches.push_back (
      std::make_unique<desk::PixelWindow> (desk::Rect{ x, y, size, size }, colour, false, false));
  return { x + size / 2, y + size / 2 };
}

Point
add_gradient (int x, int y)
{
  patches.push_back (std::make_unique<desk::PixelWindow> (
      desk::Rect{ x, y, gradient_size, gradient_size }, gradient_colour));
  return { x, y };
}

Rgb
gradient_colour (int i, int j)
{
  return { i, j, 255 - (i + j) / 2 };
}

void
raise_patches ()
{
  for (const auto &w : patches)
    w->raise ();
}

} // namespace xdesk

long long
now_us ()
{
  timespec t;
  clock_gettime (CLOCK_MONOTONIC, &t);
  return static_cast<long long> (t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}
