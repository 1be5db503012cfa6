// The eyedropper activated without a hold: one sample where the pointer is, kept at once.
#include "sampler/one_shot.h"

#include <optional>

#include "app/state.h"
#include "editor/current_colour.h"
#include "palette/swatches.h"
#include "sampler/pointer_sample.h"
#include "sampler/taken_colour.h"

void
on_eyedropper_clicked (GtkButton *, gpointer)
{
  // The mouse never gets here as a click of its own (the press handler takes its press): this
  // is the keyboard or an assistive technology, which place the pointer first. During a hold
  // only its release stores.
  if (state.eyedropper_active)
    return;
  if (std::optional<Rgb> colour = colour_at_pointer ())
    take_colour (*colour);
  else
    // Nothing was read: what the sliders hold is kept, and nothing is told.
    store_in_selected_swatch (current_colour ());
}
