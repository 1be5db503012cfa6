// Where a colour the eyedropper takes at once goes.
#include "sampler/taken_colour.h"

#include <string>

#include "announce.h"
#include "app/state.h"
#include "editor/channels.h"
#include "editor/current_colour.h"
#include "palette/swatches.h"

void
take_colour (Rgb colour)
{
  set_sliders_from_colour (colour.r, colour.g, colour.b);
  Rgb current = current_colour ();
  store_in_selected_swatch (current);
  std::string text = "Picked " + rgb_text (current);
  if (state.selected_swatch >= 0)
    text += ", stored in Swatch " + std::to_string (state.selected_swatch + 1);
  announce (text);
}
