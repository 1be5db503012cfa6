// Reading what the user typed into a channel entry.
#include "editor/channel_text.h"

#include <cmath>
#include <glib.h>

int
channel_from_text (const char *text)
{
  double value = g_strtod (text, nullptr);
  if (std::isnan (value) || value < 0)
    return 0;
  if (value > 255)
    return 255;
  return static_cast<int> (value);
}
