// Channel values and the texts made from them: readouts and style sheets.
#include "colour.h"

#include <glib.h>

int
clamp_channel (long long value)
{
  if (value < 0)
    return 0;
  if (value > 255)
    return 255;
  return static_cast<int> (value);
}

int
channel_from_component (double component)
{
  return static_cast<int> (255.0 * component);
}

double
component_from_channel (int channel)
{
  return channel / 255.0;
}

std::string
rgb_text (Rgb c)
{
  gchar rgb_str[32];
  g_snprintf (rgb_str, sizeof rgb_str, "%d,%d,%d", c.r, c.g, c.b);
  return rgb_str;
}

std::string
hex_text (Rgb c)
{
  gchar hex_str[16];
  g_snprintf (hex_str, sizeof hex_str, "#%02x%02x%02x", c.r, c.g, c.b);
  return hex_str;
}

std::string
preview_css (const std::string &hex)
{
  g_autofree gchar *css = g_strdup_printf ("* { background-color: %s; }", hex.c_str ());
  return css;
}

std::string
swatch_css (Rgb c, bool selected)
{
  // background-image: none, or themes that paint buttons with a gradient hide the colour.
  g_autofree gchar *css
      = selected
            ? g_strdup_printf ("* { background-color: rgb(%d,%d,%d); background-image: none; "
                               "box-shadow: inset 0 0 0 3px @theme_selected_bg_color; }",
                               c.r, c.g, c.b)
            : g_strdup_printf ("* { background-color: rgb(%d,%d,%d); background-image: none; }",
                               c.r, c.g, c.b);
  return css;
}
