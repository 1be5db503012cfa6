// The press-and-hold eyedropper: samples the screen pixel under the pointer while held.
#include "sampler/eyedropper.h"

#include "announce.h"
#include "app/state.h"
#include "colour.h"
#include "editor/channels.h"
#include "palette/palette_file.h"
#include "palette/swatches.h"
#include "sampler/device_pixel.h"
#include "sampler/eyedropper_button.h"
#include "sampler/portal_pick.h"
#include "sampler/screen_pixel.h"
#include "sampler/screen_probe.h"
#include "swatch_colour.h"

namespace
{

// Whether this activation is the release of the eyedropper's double press; a key or an
// assistive technology is never that.
bool
second_click_of_a_double ()
{
  GdkEvent *event = gtk_get_current_event ();
  bool second = event && event->type == GDK_BUTTON_RELEASE && state.eyedropper_double_pressed;
  if (event)
    gdk_event_free (event);
  return second;
}

// Stores the current colour in the selected swatch, restyles it and saves the palette; with
// no swatch selected, nothing.
void
store_in_selected_swatch ()
{
  if (state.selected_swatch < 0)
    return;
  state.swatch_colours[state.selected_swatch] = swatch_colour (current_colour ());
  update_swatch_display (state.selected_swatch);
  save_colours ();
}

// Has a screen reader say the colour a pick has made current, and the swatch it went into.
void
announce_colour_taken ()
{
  std::string text = "Picked " + rgb_text (current_colour ());
  if (state.selected_swatch >= 0)
    text += ", stored in Swatch " + std::to_string (state.selected_swatch + 1);
  announce (text);
}

// The desktop's answer to a pick: the one place where a picked colour is applied.
void
on_portal_pick_answered (std::optional<Rgb> colour)
{
  gtk_button_set_label (GTK_BUTTON (state.eyedropper_button), eyedropper_idle_label);
  if (!colour)
    return;
  set_sliders_from_colour (colour->r, colour->g, colour->b);
  store_in_selected_swatch ();
  announce_colour_taken ();
}

} // namespace

gboolean
on_eyedropper_button_press (GtkWidget *, GdkEventButton *event, gpointer)
{
  if (event->button != GDK_BUTTON_PRIMARY)
    return FALSE;
  // Where the screen cannot be read, every read would be black and the desktop picks instead.
  // Its picker takes the whole pointer as soon as it shows, so the pick waits for the click
  // (on_eyedropper_clicked): started at the press, the picker would take this press's own
  // release as the pick.
  if (!root_window_readable ())
    {
      // The toolkit follows the second press of a quick double-click with a double-press event.
      state.eyedropper_double_pressed = event->type != GDK_BUTTON_PRESS;
      return FALSE;
    }
  state.eyedropper_active = TRUE;
  gtk_button_set_label (GTK_BUTTON (state.eyedropper_button), eyedropper_sampling_label);

  GdkDisplay *display = gdk_display_get_default ();
  GdkSeat *seat = gdk_display_get_default_seat (display);
  GdkCursor *cursor = gdk_cursor_new_from_name (display, "crosshair");
  GdkGrabStatus status
      = gdk_seat_grab (seat, gtk_widget_get_window (state.window), GDK_SEAT_CAPABILITY_POINTER,
                       FALSE, cursor, nullptr, nullptr, nullptr);
  // A refused grab still begins the hold, only without the grab.
  if (status == GDK_GRAB_SUCCESS)
    state.grabbed_seat = seat;
  if (cursor)
    g_object_unref (cursor);

  sample_colour_at_pointer ();
  return TRUE;
}

void
on_eyedropper_clicked (GtkButton *, gpointer)
{
  if (!root_window_readable ())
    {
      // The second click of a double-click is the same request as its first, not the way out
      // of the picker that the first has just asked for.
      if (second_click_of_a_double ())
        return;
      // A picker that never shows itself leaves the window usable: activating again ends it.
      if (portal_pick_pending ())
        {
          cancel_portal_pick ();
          gtk_button_set_label (GTK_BUTTON (state.eyedropper_button), eyedropper_idle_label);
        }
      else
        {
          gtk_button_set_label (GTK_BUTTON (state.eyedropper_button), eyedropper_sampling_label);
          start_portal_pick (gtk_widget_get_window (state.window), on_portal_pick_answered);
        }
      return;
    }
  // The mouse never gets here on this route (the press handler takes its press): this is the
  // keyboard or an assistive technology, which place the pointer first. During a hold only
  // its release stores.
  if (state.eyedropper_active)
    return;
  bool taken = sample_colour_at_pointer ();
  store_in_selected_swatch ();
  if (taken)
    announce_colour_taken ();
}

void
on_window_destroy (GtkWidget *, gpointer)
{
  cancel_portal_pick_at_exit ();
}

gboolean
on_motion_notify (GtkWidget *, GdkEventMotion *, gpointer)
{
  if (!state.eyedropper_active)
    return FALSE;
  sample_colour_at_pointer ();
  return TRUE;
}

gboolean
on_button_release (GtkWidget *, GdkEventButton *event, gpointer)
{
  if (!state.eyedropper_active)
    return FALSE;
  if (event->button != GDK_BUTTON_PRIMARY)
    return FALSE;
  state.eyedropper_active = FALSE;
  if (state.grabbed_seat)
    {
      gdk_seat_ungrab (state.grabbed_seat);
      state.grabbed_seat = nullptr;
    }
  gdk_window_set_cursor (gtk_widget_get_window (state.window), nullptr);
  gtk_button_set_label (GTK_BUTTON (state.eyedropper_button), eyedropper_idle_label);
  store_in_selected_swatch ();
  return TRUE;
}

bool
sample_colour_at_pointer ()
{
  GdkDisplay *display = gdk_display_get_default ();
  GdkScreen *screen = gdk_display_get_default_screen (display);
  GdkSeat *seat = gdk_display_get_default_seat (display);
  GdkDevice *pointer = gdk_seat_get_pointer (seat);
  double x, y;
  gdk_device_get_position_double (pointer, nullptr, &x, &y);
  GdkWindow *root = gdk_screen_get_root_window (screen);

  // On a scaled screen, the device pixel under the pointer, not its block's first.
  int scale = gdk_window_get_scale_factor (root);
  DevicePixel px = device_pixel_at (x, scale);
  DevicePixel py = device_pixel_at (y, scale);

  std::optional<Rgb> colour = root_pixel_at (root, px, py, scale);
  if (!colour)
    return false;
  set_sliders_from_colour (colour->r, colour->g, colour->b);
  return true;
}
