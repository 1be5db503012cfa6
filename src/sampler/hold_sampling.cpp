// Press and hold: the eyedropper grabs the pointer and samples the screen pixel under it on
// every motion until the primary button is released, which keeps the colour.
#include "sampler/hold_sampling.h"

#include "app/state.h"
#include "editor/current_colour.h"
#include "palette/swatches.h"
#include "sampler/eyedropper_button.h"
#include "sampler/pointer_sample.h"

gboolean
on_eyedropper_button_press (GtkWidget *, GdkEventButton *event, gpointer)
{
  if (event->button != GDK_BUTTON_PRIMARY)
    return FALSE;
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
  // The hold's samples are current already: the release keeps what the sliders hold.
  store_in_selected_swatch (current_colour ());
  return TRUE;
}
