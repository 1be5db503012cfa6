// The current colour, read from the sliders that hold it.
#include "editor/current_colour.h"

#include <gtk/gtk.h>

#include "app/state.h"

namespace
{

int
slider_channel (GtkWidget *slider)
{
  return static_cast<int> (gtk_range_get_value (GTK_RANGE (slider)));
}

} // namespace

Rgb
current_colour ()
{
  return { slider_channel (state.slider_r), slider_channel (state.slider_g),
           slider_channel (state.slider_b) };
}
