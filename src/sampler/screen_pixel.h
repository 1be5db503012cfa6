// One device pixel of the screen, read back from the root window.
#pragma once

#include <gdk/gdk.h>
#include <optional>

#include "colour.h"
#include "sampler/device_pixel.h"

// The colour of the device pixel at (x, y) of the root window, each coordinate a logical
// block and an offset at the window scale. On X11 the server is asked for that one pixel;
// elsewhere the toolkit reads the logical block it lies in. None when the read fails.
std::optional<Rgb> root_pixel_at (GdkWindow *root, DevicePixel x, DevicePixel y, int scale);
