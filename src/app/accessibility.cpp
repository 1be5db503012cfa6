// Names for the controls that show no text of their own, for screen readers and other
// assistive technology.
#include "app/accessibility.h"

#include <gtk/gtk.h>
#include <string>

#include "app/state.h"

namespace
{

void
set_name (GtkWidget *widget, const char *name)
{
  atk_object_set_name (gtk_widget_get_accessible (widget), name);
}

} // namespace

void
set_accessible_names ()
{
  for (size_t i = 0; i < state.swatch_buttons.size (); i++)
    set_name (state.swatch_buttons[i], ("Swatch " + std::to_string (i + 1)).c_str ());

  set_name (state.preview_area, "Colour preview");
  // The copy buttons show only an emoji, which a screen reader would read as "clipboard".
  set_name (state.rgb_copy_button, "Copy RGB value");
  set_name (state.hex_copy_button, "Copy hex value");

  // The sliders and entries sit beside one-letter labels ("R:") that name neither.
  set_name (state.slider_r, "Red");
  set_name (state.slider_g, "Green");
  set_name (state.slider_b, "Blue");
  set_name (state.entry_r, "Red");
  set_name (state.entry_g, "Green");
  set_name (state.entry_b, "Blue");
  set_name (state.rgb_output, "RGB value");
  set_name (state.hex_output, "Hex value");
}
