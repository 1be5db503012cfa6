// The floor that the design sets: the widget tree and the per-change chain, nothing else.
// Written apart from the program's sources, so that a change there cannot move the floor.
#include "floor.h"

#include <cmath>
#include <gdk/gdkx.h>

namespace floor_ref
{

namespace
{

constexpr const char *idle_label = "🔍 Sample (hold)";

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

// The scale runs from 0 to 255, so the result fits a colour channel; the cast drops a fraction,
// 99.7 giving 99.
int
slider_channel (GtkWidget *slider)
{
  return static_cast<int> (gtk_range_get_value (GTK_RANGE (slider)));
}

// Turns whatever the user typed into 0 to 255: an empty or unreadable text parses as 0, "-5" gives
// 0, "300" gives 255 and "1.9" gives 1.
int
entry_channel (GtkWidget *entry)
{
  double value = g_strtod (gtk_entry_get_text (GTK_ENTRY (entry)), nullptr);
  // "nan" fits the entry's three characters and parses as a NaN, which would pass both range
  // checks; casting it to int is undefined, so it becomes 0 here.
  if (std::isnan (value) || value < 0)
    return 0;
  if (value > 255)
    return 255;
  return static_cast<int> (value);
}

void
set_entry_channel (GtkWidget *entry, int value)
{
  gchar buf[16];
  g_snprintf (buf, sizeof buf, "%d", value);
  gtk_entry_set_text (GTK_ENTRY (entry), buf);
}

// Drops the widget's old provider, if any, and gives it a new one holding css.
void
swap_provider (GtkWidget *widget, GtkCssProvider *&provider, const char *css)
{
  // The provider goes on this widget's own style context, so the "*" rule does not reach other
  // widgets.
  GtkStyleContext *context = gtk_widget_get_style_context (widget);
  if (provider)
    {
      // Removed before the unref, since the context holds a reference of its own. Left in place,
      // one old provider would pile up with each colour change.
      gtk_style_context_remove_provider (context, GTK_STYLE_PROVIDER (provider));
      g_object_unref (provider);
    }
  provider = gtk_css_provider_new ();
  gtk_css_provider_load_from_data (provider, css, -1, nullptr);
  gtk_style_context_add_provider (context, GTK_STYLE_PROVIDER (provider),
                                  GTK_STYLE_PROVIDER_PRIORITY_USER);
}

// Rewrites both readouts and the preview from the sliders. The readouts have no "changed" handler,
// so writing them starts no further round.
void
update_colour_display (Window *w)
{
  Rgb c = current_colour (w);
  gchar rgb_str[32], hex_str[16];
  g_snprintf (rgb_str, sizeof rgb_str, "%d,%d,%d", c.r, c.g, c.b);
  // Two digits per channel, padded with a zero: 128, 5, 255 becomes #8005ff, which serves both as
  // readout and as CSS colour.
  g_snprintf (hex_str, sizeof hex_str, "#%02x%02x%02x", c.r, c.g, c.b);
  gtk_entry_set_text (GTK_ENTRY (w->rgb_output), rgb_str);
  gtk_entry_set_text (GTK_ENTRY (w->hex_output), hex_str);
  gchar *css = g_strdup_printf ("* { background-color: %s; }", hex_str);
  swap_provider (w->preview_area, w->preview_provider, css);
  g_free (css);
  gtk_widget_queue_draw (w->preview_area);
}

void
update_entries_from_sliders (Window *w)
{
  Rgb c = current_colour (w);
  set_entry_channel (w->entry_r, c.r);
  set_entry_channel (w->entry_g, c.g);
  set_entry_channel (w->entry_b, c.b);
}

// Each call that alters a slider runs on_slider_changed before it returns, so the colour passes
// through mixed states: new red with old green and blue, then new red and green, then all three.
void
set_sliders (Window *w, int r, int g, int b)
{
  gtk_range_set_value (GTK_RANGE (w->slider_r), r);
  gtk_range_set_value (GTK_RANGE (w->slider_g), g);
  gtk_range_set_value (GTK_RANGE (w->slider_b), b);
}

// Copies the sliders to the entries, which may run on_entry_changed, which sets the sliders again.
// The loop ends because GTK emits no signal when a slider's value or an entry's text is set to
// what it already is.
void
on_slider_changed (GtkRange *, gpointer data)
{
  Window *w = static_cast<Window *> (data);
  update_entries_from_sliders (w);
  update_colour_display (w);
}

void
on_entry_changed (GtkEditable *, gpointer data)
{
  Window *w = static_cast<Window *> (data);
  // All three entries are read before the first slider moves, as moving one may rewrite them. If
  // the typed text alters a slider, the entry is rewritten in plain form: "007" becomes "7", and
  // an emptied entry "0".
  set_sliders (w, entry_channel (w->entry_r), entry_channel (w->entry_g),
               entry_channel (w->entry_b));
  update_colour_display (w);
}

// A drawing area does not paint its CSS background by itself, so without this handler the
// provider's colour would not show.
gboolean
on_draw_preview (GtkWidget *widget, cairo_t *cr, gpointer)
{
  gtk_render_background (gtk_widget_get_style_context (widget), cr, 0, 0,
                         gtk_widget_get_allocated_width (widget),
                         gtk_widget_get_allocated_height (widget));
  return FALSE;
}

gboolean
on_eyedropper_button_press (GtkWidget *, GdkEventButton *event, gpointer data)
{
  Window *w = static_cast<Window *> (data);
  // Other buttons go on to the button's usual handling; the primary one is consumed by returning
  // TRUE.
  if (event->button != GDK_BUTTON_PRIMARY)
    return FALSE;
  w->eyedropper_active = true;
  gtk_button_set_label (GTK_BUTTON (w->eyedropper_button), "Sampling...");
  GdkDisplay *display = gdk_display_get_default ();
  GdkSeat *seat = gdk_display_get_default_seat (display);
  GdkCursor *cursor = gdk_cursor_new_from_name (display, "crosshair");
  // With owner events off, the grab reports pointer events to the top-level window even when the
  // pointer is outside it, which is where the motion and release handlers are connected. The seat
  // is kept only if the grab succeeded, so that release knows whether there is one to end.
  if (gdk_seat_grab (seat, gtk_widget_get_window (w->window), GDK_SEAT_CAPABILITY_POINTER, FALSE,
                     cursor, nullptr, nullptr, nullptr)
      == GDK_GRAB_SUCCESS)
    w->grabbed_seat = seat;
  // A theme without a crosshair yields no cursor; otherwise the reference made above is dropped
  // here.
  if (cursor)
    g_object_unref (cursor);
  // Samples at once, so a press without any movement picks a colour too.
  sample_colour_at_pointer (w);
  return TRUE;
}

// Ignores the event's own coordinates: the sample is taken where the pointer is when the handler
// runs.
gboolean
on_motion_notify (GtkWidget *, GdkEventMotion *, gpointer data)
{
  Window *w = static_cast<Window *> (data);
  if (!w->eyedropper_active)
    return FALSE;
  sample_colour_at_pointer (w);
  return TRUE;
}

// No swatch is ever selected here, so a release stores nothing.
gboolean
on_button_release (GtkWidget *, GdkEventButton *event, gpointer data)
{
  Window *w = static_cast<Window *> (data);
  if (!w->eyedropper_active || event->button != GDK_BUTTON_PRIMARY)
    return FALSE;
  w->eyedropper_active = false;
  if (w->grabbed_seat)
    {
      gdk_seat_ungrab (w->grabbed_seat);
      w->grabbed_seat = nullptr;
    }
  gdk_window_set_cursor (gtk_widget_get_window (w->window), nullptr);
  gtk_button_set_label (GTK_BUTTON (w->eyedropper_button), idle_label);
  return TRUE;
}

// Fills the caller's slider and entry pointers. The scale starts at its minimum, 0, while the
// entry already reads "128"; build brings them together at its end.
void
build_channel_row (GtkWidget *slider_box, const char *label_text, GtkWidget *&slider,
                   GtkWidget *&entry)
{
  GtkWidget *row = new_box (slider_box, GTK_ORIENTATION_HORIZONTAL, 6, FALSE);
  GtkWidget *label = gtk_label_new (label_text);
  gtk_widget_set_size_request (label, 20, -1);
  pack (row, label, FALSE);
  slider = gtk_scale_new_with_range (GTK_ORIENTATION_HORIZONTAL, 0.0, 255.0, 1.0);
  gtk_scale_set_value_pos (GTK_SCALE (slider), GTK_POS_LEFT);
  gtk_scale_set_digits (GTK_SCALE (slider), 0);
  gtk_widget_set_size_request (slider, 200, -1);
  pack (row, slider, TRUE);
  entry = gtk_entry_new ();
  gtk_entry_set_max_length (GTK_ENTRY (entry), 3);
  gtk_entry_set_width_chars (GTK_ENTRY (entry), 4);
  gtk_entry_set_text (GTK_ENTRY (entry), "128");
  pack (row, entry, FALSE);
}

void
build_readout_row (GtkWidget *output_box, const char *text, const char *tooltip, GtkWidget *&output,
                   GtkWidget *&copy_button)
{
  GtkWidget *row = new_box (output_box, GTK_ORIENTATION_HORIZONTAL, 6, FALSE);
  output = gtk_entry_new ();
  gtk_editable_set_editable (GTK_EDITABLE (output), FALSE);
  gtk_entry_set_text (GTK_ENTRY (output), text);
  pack (row, output, TRUE);
  copy_button = gtk_button_new_with_label ("📋");
  gtk_widget_set_tooltip_text (copy_button, tooltip);
  pack (row, copy_button, FALSE);
}

// Shifts mask and pixel right until the mask's lowest set bit is bit 0, then cuts the field out.
// With mask 0xff00 and pixel 0xc81e28, eight shifts leave 0xff and 0xc81e, giving 0x1e, or 30. The
// value is not scaled, so a narrower field has a smaller maximum.
int
field (unsigned long pixel, unsigned long mask)
{
  // An empty mask has no set bit, and the loop below would never end.
  if (mask == 0)
    return 0;
  while (!(mask & 1))
    {
      mask >>= 1;
      pixel >>= 1;
    }
  return static_cast<int> (pixel & mask);
}

} // namespace

std::optional<Rgb>
root_pixel (GdkDisplay *display, int x, int y)
{
  Display *xdisplay = GDK_DISPLAY_XDISPLAY (display);
  Visual *visual = gdk_x11_visual_get_xvisual (
      gdk_screen_get_system_visual (gdk_display_get_default_screen (display)));
  // A position outside the root window makes the server answer with an error, which would
  // otherwise end the process. Under the trap XGetImage returns null instead. The call waits for
  // its reply, so the error arrives before the trap is popped.
  gdk_x11_display_error_trap_push (display);
  XImage *image
      = XGetImage (xdisplay, DefaultRootWindow (xdisplay), x, y, 1, 1, AllPlanes, ZPixmap);
  gdk_x11_display_error_trap_pop_ignored (display);
  if (!image)
    return std::nullopt;
  // The pixel must be read before the image is destroyed.
  unsigned long p = XGetPixel (image, 0, 0);
  XDestroyImage (image);
  return Rgb{ field (p, visual->red_mask), field (p, visual->green_mask),
              field (p, visual->blue_mask) };
}

// The sliders are the one record of the colour; the entries, readouts and preview are all written
// from what this returns.
Rgb
current_colour (const Window *w)
{
  return { slider_channel (w->slider_r), slider_channel (w->slider_g),
           slider_channel (w->slider_b) };
}

// One device pixel asked of the X server, as the least the design needs: a read that copies
// the whole screen would cost more on a larger one. The benchmarks' screens have 8-bit fields.
void
sample_colour_at_pointer (Window *w)
{
  GdkDisplay *display = gdk_display_get_default ();
  GdkDevice *pointer = gdk_seat_get_pointer (gdk_display_get_default_seat (display));
  int x, y;
  gdk_device_get_position (pointer, nullptr, &x, &y);
  std::optional<Rgb> c = root_pixel (display, x, y);
  // A failed read leaves the previous colour standing.
  if (!c)
    return;
  // When entries and sliders agree beforehand, each altered channel updates the display twice,
  // once from the entry's handler and once from the slider's. With the closing call below, that is
  // seven updates if all three channels change and one if none does.
  set_sliders (w, c->r, c->g, c->b);
  update_entries_from_sliders (w);
  update_colour_display (w);
}

// The handlers keep the returned pointer as their data, so the Window must outlive its widgets.
Window *
build (GtkApplication *app, const char *title)
{
  Window *w = new Window;
  w->window = gtk_application_window_new (app);
  GtkWindow *window = GTK_WINDOW (w->window);
  gtk_window_set_title (window, title);
  gtk_window_set_default_size (window, 400, 300);
  gtk_container_set_border_width (GTK_CONTAINER (window), 12);
  gtk_window_set_keep_above (window, TRUE);
  gtk_window_set_decorated (window, TRUE);
  gtk_window_set_skip_taskbar_hint (window, FALSE);

  GtkWidget *main_box = gtk_box_new (GTK_ORIENTATION_VERTICAL, 12);
  gtk_container_add (GTK_CONTAINER (window), main_box);
  GtkWidget *slider_box = new_box (main_box, GTK_ORIENTATION_VERTICAL, 6, FALSE);
  build_channel_row (slider_box, "R:", w->slider_r, w->entry_r);
  build_channel_row (slider_box, "G:", w->slider_g, w->entry_g);
  build_channel_row (slider_box, "B:", w->slider_b, w->entry_b);

  GtkWidget *preview_row = new_box (main_box, GTK_ORIENTATION_HORIZONTAL, 12, TRUE);
  w->preview_area = gtk_drawing_area_new ();
  gtk_widget_set_size_request (w->preview_area, 100, 100);
  pack (preview_row, w->preview_area, FALSE);
  g_signal_connect (w->preview_area, "draw", G_CALLBACK (on_draw_preview), nullptr);

  GtkWidget *output_box = new_box (preview_row, GTK_ORIENTATION_VERTICAL, 6, TRUE);
  build_readout_row (output_box, "128,128,128", "Copy RGB value", w->rgb_output,
                     w->rgb_copy_button);
  build_readout_row (output_box, "#808080", "Copy hex value", w->hex_output, w->hex_copy_button);
  w->eyedropper_button = gtk_button_new_with_label (idle_label);
  gtk_widget_set_tooltip_text (w->eyedropper_button,
                               "Hold to continuously sample colour from screen");
  pack (output_box, w->eyedropper_button, FALSE);
  g_signal_connect (w->eyedropper_button, "button-press-event",
                    G_CALLBACK (on_eyedropper_button_press), w);

  w->swatch_grid = gtk_grid_new ();
  gtk_grid_set_row_spacing (GTK_GRID (w->swatch_grid), 4);
  gtk_grid_set_column_spacing (GTK_GRID (w->swatch_grid), 4);
  pack (output_box, w->swatch_grid, FALSE);
  // Every swatch holds the default grey, as with no palette file.
  for (int i = 0; i < swatches; i++)
    {
      GtkWidget *button = gtk_button_new ();
      w->swatch_buttons[i] = button;
      gtk_widget_set_size_request (button, 32, 32);
      // Eight to a row: swatch 10 lands in column 2, row 1, and the 24 fill three rows.
      gtk_grid_attach (GTK_GRID (w->swatch_grid), button, i % 8, i / 8, 1, 1);
    }
  // The provider slots start out null, so this first swap only adds. A theme's button image would
  // cover the colour, hence background-image: none.
  for (int i = 0; i < swatches; i++)
    swap_provider (w->swatch_buttons[i], w->swatch_providers[i],
                   "* { background-color: rgb(127,127,127); background-image: none; }");

  // Connected only now that every widget exists: the handlers read all three sliders and entries,
  // and the "128" texts set while building would have run them against null pointers.
  for (GtkWidget *slider : { w->slider_r, w->slider_g, w->slider_b })
    g_signal_connect (slider, "value-changed", G_CALLBACK (on_slider_changed), w);
  for (GtkWidget *entry : { w->entry_r, w->entry_g, w->entry_b })
    g_signal_connect (entry, "changed", G_CALLBACK (on_entry_changed), w);
  g_signal_connect (w->window, "button-release-event", G_CALLBACK (on_button_release), w);
  g_signal_connect (w->window, "motion-notify-event", G_CALLBACK (on_motion_notify), w);
  // Motion events are not delivered to a window unless asked for.
  gtk_widget_add_events (w->window, GDK_POINTER_MOTION_MASK | GDK_BUTTON_RELEASE_MASK);

  // The first call finds green and blue still at 0, and the handlers rewrite their entries from
  // "128" to "0". The next two calls bring each back to 128, so all three are needed.
  gtk_range_set_value (GTK_RANGE (w->slider_r), 128.0);
  gtk_range_set_value (GTK_RANGE (w->slider_g), 128.0);
  gtk_range_set_value (GTK_RANGE (w->slider_b), 128.0);
  update_colour_display (w);
  gtk_widget_show_all (w->window);
  return w;
}

} // namespace floor_ref
