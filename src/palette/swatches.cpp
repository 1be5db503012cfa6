// The swatch grid: 24 buttons coloured from the palette, one of them selected.
#include "palette/swatches.h"

#include <string>

#include "accessible_text.h"
#include "announce.h"
#include "app/state.h"
#include "colour.h"
#include "editor/channels.h"
#include "palette/swatch_button.h"
#include "swatch_colour.h"
#include "widget_style.h"

namespace
{

constexpr int grid_rows = 3;
constexpr int grid_columns = 8;
static_assert (grid_rows * grid_columns == swatch_count, "one grid cell for every swatch");

} // namespace

void
populate_swatch_grid ()
{
  state.swatch_providers.fill (nullptr);
  for (int row = 0; row < grid_rows; row++)
    for (int column = 0; column < grid_columns; column++)
      {
        int index = row * grid_columns + column;
        GtkWidget *button = swatch_button_new ();
        state.swatch_buttons[index] = button;
        // "Swatch n" holds line n of the palette file.
        set_accessible_name (button, ("Swatch " + std::to_string (index + 1)).c_str ());
        gtk_widget_set_size_request (button, 32, 32);
        gtk_grid_attach (GTK_GRID (state.swatch_grid), button, column, row, 1, 1);
        g_signal_connect (button, "clicked", G_CALLBACK (on_swatch_clicked),
                          GINT_TO_POINTER (index));
      }
  update_all_swatches ();
}

void
update_swatch_display (int index)
{
  if (index < 0 || index >= swatch_count)
    return;
  GtkWidget *button = state.swatch_buttons[index];
  Rgb colour = swatch_channels (state.swatch_colours[index]);
  bool selected = index == state.selected_swatch;
  replace_style_provider (button, state.swatch_providers[index], swatch_css (colour, selected));
  // Assistive technology hears the colour as the decimal readout shows it.
  set_accessible_description (button, rgb_text (colour).c_str ());
  swatch_button_set_checked (button, selected);
}

void
update_all_swatches ()
{
  for (int i = 0; i < swatch_count; i++)
    update_swatch_display (i);
}

void
on_swatch_clicked (GtkButton *, gpointer user_data)
{
  int index = GPOINTER_TO_INT (user_data);
  int old_selected = state.selected_swatch;
  state.selected_swatch = index;
  // The old swatch loses its ring before the new one gets it.
  if (old_selected >= 0 && old_selected != index)
    update_swatch_display (old_selected);
  update_swatch_display (state.selected_swatch);
  Rgb c = swatch_channels (state.swatch_colours[index]);
  set_sliders_from_colour (c.r, c.g, c.b);
  announce ("Current colour " + rgb_text (current_colour ()));
}
