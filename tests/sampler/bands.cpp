// Three bands of colour side by side, for the sampler's tests.
#include "bands.h"
#include "desktop.h"

#include "display.h"

namespace bands
{

std::unique_ptr<desk::PixelWindow>
show ()
{
  return std::make_unique<desk::PixelWindow> (desk::Rect{ x, y, 3 * width, height },
                                              [] (int i, int) {
                                                const Rgb all[] = { a, b, c };
                                                return all[i / width];
                                              });
}

void
point_at (int band)
{
  desktop::move_pointer (x + band * width + width / 2, y + height / 2);
}

} // namespace bands
