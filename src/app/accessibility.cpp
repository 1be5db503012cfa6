// Names for the controls that show no text of their own, for screen readers and other
// assistive technology.
#include "app/accessibility.h"

#include <gtk/gtk.h>
#include <string>

#include "app/accessible_widgets.h"
#include "app/state.h"
#include "colour.h"
#include "palette/swatch_count.h"
#include "swatch_colour.h"

namespace
{

void
set_name (GtkWidget *widget, const char *name)
{
  atk_object_set_name (gtk_widget_get_accessible (widget), name);
}

// Spoken when an action ends: a notification that is never drawn. Orca 43 speaks a
// notification when it comes to be showing.
AtkObject *notice = nullptr;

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
  // The eyedropper names itself (eyedropper_button_new); its tooltip is for the mouse only.
  atk_object_set_description (gtk_widget_get_accessible (state.eyedropper_button),
                              "Space or Enter takes the colour under the pointer, or from the "
                              "desktop's picker, into the selected swatch. With the mouse, hold "
                              "it down to sample continuously.");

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

void
update_swatch_accessible (int index)
{
  if (index < 0 || index >= swatch_count)
    return;
  GtkWidget *button = state.swatch_buttons[index];
  AtkObject *accessible = gtk_widget_get_accessible (button);
  std::string colour = rgb_text (swatch_channels (state.swatch_colours[index]));
  const char *told = atk_object_get_description (accessible);
  if (!told || colour != told)
    atk_object_set_description (accessible, colour.c_str ());
  notify_swatch_checked (button, index == state.selected_swatch);
}

void
announce (const std::string &text)
{
  if (!notice)
    notice = notice_new (gtk_widget_get_accessible (state.window));
  atk_object_set_name (notice, text.c_str ());
  atk_object_notify_state_change (notice, ATK_STATE_SHOWING, TRUE);
}
