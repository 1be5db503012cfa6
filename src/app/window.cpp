// The main window: building the widget tree and wiring every handler.
#include "app/window.h"

#include "accessible_text.h"
#include "app/state.h"
#include "app/window_icon.h"
#include "editor/channel_slider.h"
#include "editor/channels.h"
#include "editor/clipboard.h"
#include "editor/display.h"
#include "palette/palette_file.h"
#include "palette/swatches.h"
#include "sampler/eyedropper.h"
#include "sampler/eyedropper_button.h"

namespace
{

void
pack (GtkWidget *box, GtkWidget *child, gboolean expand)
{
  gtk_box_pack_start (GTK_BOX (box), child, expand, expand, 0);
}

GtkWidget *
new_box (GtkWidget *parent, GtkOrientation orientation, int spacing, gboolean expand)
{
  GtkWidget *box = gtk_box_new (orientation, spacing);
  pack (parent, box, expand);
  return box;
}

// One channel's row: its label, its slider and its entry. The slider and the entry sit
// beside a one-letter label ("R:") that names neither: both take the channel's name.
void
build_channel_row (GtkWidget *slider_box, const char *label_text, const char *channel_name,
                   GtkWidget *&slider, GtkWidget *&entry)
{
  GtkWidget *row = new_box (slider_box, GTK_ORIENTATION_HORIZONTAL, 6, FALSE);

  GtkWidget *label = gtk_label_new (label_text);
  gtk_widget_set_size_request (label, 20, -1);
  pack (row, label, FALSE);

  slider = channel_slider_new (GTK_ORIENTATION_HORIZONTAL, 0.0, 255.0, 1.0);
  gtk_scale_set_value_pos (GTK_SCALE (slider), GTK_POS_LEFT);
  gtk_scale_set_digits (GTK_SCALE (slider), 0);
  gtk_widget_set_size_request (slider, 200, -1);
  set_accessible_name (slider, channel_name);
  pack (row, slider, TRUE);

  entry = named_entry_new ();
  gtk_entry_set_max_length (GTK_ENTRY (entry), 3);
  gtk_entry_set_width_chars (GTK_ENTRY (entry), 4);
  gtk_entry_set_text (GTK_ENTRY (entry), "128");
  set_accessible_name (entry, channel_name);
  pack (row, entry, FALSE);
}

// A read-only readout with its copy button. The button shows only an emoji, which a screen
// reader would read as "clipboard": it takes its tooltip as its name.
void
build_readout_row (GtkWidget *output_box, const char *text, const char *name, const char *tooltip,
                   GCallback on_copy, GtkWidget *&output, GtkWidget *&copy_button)
{
  GtkWidget *row = new_box (output_box, GTK_ORIENTATION_HORIZONTAL, 6, FALSE);

  output = named_entry_new ();
  gtk_editable_set_editable (GTK_EDITABLE (output), FALSE);
  gtk_entry_set_text (GTK_ENTRY (output), text);
  set_accessible_name (output, name);
  pack (row, output, TRUE);

  copy_button = named_button_new_with_label ("📋");
  gtk_widget_set_tooltip_text (copy_button, tooltip);
  set_accessible_name (copy_button, tooltip);
  pack (row, copy_button, FALSE);
  g_signal_connect (copy_button, "clicked", on_copy, nullptr);
}

void
build_window (GtkApplication *app)
{
  state.window = gtk_application_window_new (app);
  GtkWindow *window = GTK_WINDOW (state.window);
  gtk_window_set_title (window, "Huevane");
  gtk_window_set_default_size (window, 400, 300);
  gtk_container_set_border_width (GTK_CONTAINER (window), 12);
  gtk_window_set_keep_above (window, TRUE);
  gtk_window_set_decorated (window, TRUE);
  gtk_window_set_skip_taskbar_hint (window, FALSE);

  GtkWidget *main_box = gtk_box_new (GTK_ORIENTATION_VERTICAL, 12);
  gtk_container_add (GTK_CONTAINER (window), main_box);

  GtkWidget *slider_box = new_box (main_box, GTK_ORIENTATION_VERTICAL, 6, FALSE);
  build_channel_row (slider_box, "R:", "Red", state.slider_r, state.entry_r);
  build_channel_row (slider_box, "G:", "Green", state.slider_g, state.entry_g);
  build_channel_row (slider_box, "B:", "Blue", state.slider_b, state.entry_b);

  GtkWidget *preview_row = new_box (main_box, GTK_ORIENTATION_HORIZONTAL, 12, TRUE);

  state.preview_area = named_drawing_area_new ();
  gtk_widget_set_size_request (state.preview_area, 100, 100);
  set_accessible_name (state.preview_area, "Colour preview");
  pack (preview_row, state.preview_area, FALSE);
  g_signal_connect (state.preview_area, "draw", G_CALLBACK (on_draw_preview), nullptr);

  GtkWidget *output_box = new_box (preview_row, GTK_ORIENTATION_VERTICAL, 6, TRUE);
  build_readout_row (output_box, "128,128,128", "RGB value", "Copy RGB value",
                     G_CALLBACK (on_rgb_copy_clicked), state.rgb_output, state.rgb_copy_button);
  build_readout_row (output_box, "#808080", "Hex value", "Copy hex value",
                     G_CALLBACK (on_hex_copy_clicked), state.hex_output, state.hex_copy_button);

  state.eyedropper_button = eyedropper_button_new ();
  gtk_widget_set_tooltip_text (state.eyedropper_button,
                               "Hold to continuously sample colour from screen");
  pack (output_box, state.eyedropper_button, FALSE);
  g_signal_connect (state.eyedropper_button, "button-press-event",
                    G_CALLBACK (on_eyedropper_button_press), nullptr);
  g_signal_connect (state.eyedropper_button, "clicked", G_CALLBACK (on_eyedropper_clicked),
                    nullptr);

  state.swatch_grid = gtk_grid_new ();
  gtk_grid_set_row_spacing (GTK_GRID (state.swatch_grid), 4);
  gtk_grid_set_column_spacing (GTK_GRID (state.swatch_grid), 4);
  pack (output_box, state.swatch_grid, FALSE);
}

} // namespace

void
activate (GtkApplication *app, gpointer)
{
  // The record holds one window: a second start presents it instead of building another.
  if (state.window)
    {
      gtk_window_present (GTK_WINDOW (state.window));
      return;
    }

  // The toolkit capitalises the class it makes from the program's name at start-up; the
  // desktop entry's name is not capitalised.
  gdk_set_program_class (app_id);
  build_window (app);
  load_colours ();
  populate_swatch_grid ();
  set_window_icon (GTK_WINDOW (state.window));

  for (GtkWidget *slider : { state.slider_r, state.slider_g, state.slider_b })
    g_signal_connect (slider, "value-changed", G_CALLBACK (on_slider_changed), nullptr);
  for (GtkWidget *entry : { state.entry_r, state.entry_g, state.entry_b })
    g_signal_connect (entry, "changed", G_CALLBACK (on_entry_changed), nullptr);
  for (GtkWidget *entry : { state.entry_r, state.entry_g, state.entry_b })
    {
      g_signal_connect (entry, "grab-focus", G_CALLBACK (on_entry_grab_focus), nullptr);
      g_signal_connect (entry, "key-press-event", G_CALLBACK (on_entry_key_press), nullptr);
      g_signal_connect (entry, "button-press-event", G_CALLBACK (on_entry_button_press), nullptr);
    }
  g_signal_connect (state.window, "button-release-event", G_CALLBACK (on_button_release), nullptr);
  g_signal_connect (state.window, "motion-notify-event", G_CALLBACK (on_motion_notify), nullptr);
  g_signal_connect (state.window, "destroy", G_CALLBACK (on_window_destroy), nullptr);
  gtk_widget_add_events (state.window, GDK_POINTER_MOTION_MASK | GDK_BUTTON_RELEASE_MASK);

  // Each setting runs the slider and entry handlers while the sliders not yet set hold 0.
  gtk_range_set_value (GTK_RANGE (state.slider_r), 128.0);
  gtk_range_set_value (GTK_RANGE (state.slider_g), 128.0);
  gtk_range_set_value (GTK_RANGE (state.slider_b), 128.0);
  update_colour_display ();

  gtk_widget_show_all (state.window);
}
