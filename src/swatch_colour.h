// A swatch colour as the state record holds it (GdkRGBA), to and from channel values.
#pragma once

#include <gdk/gdk.h>

#include "colour.h"

// A swatch colour's channel values: each component × 255, truncated toward zero.
inline Rgb
swatch_channels (const GdkRGBA &colour)
{
  return { channel_from_component (colour.red), channel_from_component (colour.green),
           channel_from_component (colour.blue) };
}

// The opaque swatch colour of channel values; swatch_channels gives them back exactly.
inline GdkRGBA
swatch_colour (Rgb channels)
{
  return { component_from_channel (channels.r), component_from_channel (channels.g),
           component_from_channel (channels.b), 1.0 };
}
