// The eyedropper where the screen cannot be read back: the desktop's own picker picks.
#include "sampler/desktop_picker.h"

#include <optional>

#include "app/state.h"
#include "sampler/eyedropper_button.h"
#include "sampler/portal_pick.h"
#include "sampler/taken_colour.h"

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

void
on_pick_answered (std::optional<Rgb> colour, gpointer)
{
  gtk_button_set_label (GTK_BUTTON (state.eyedropper_button), eyedropper_idle_label);
  if (colour)
    take_colour (*colour);
}

} // namespace

gboolean
on_eyedropper_press_for_desktop_picker (GtkWidget *, GdkEventButton *event, gpointer)
{
  if (event->button != GDK_BUTTON_PRIMARY)
    return FALSE;
  // The toolkit follows the second press of a quick double-click with a double-press event.
  state.eyedropper_double_pressed = event->type != GDK_BUTTON_PRESS;
  return FALSE;
}

void
on_eyedropper_clicked_for_desktop_picker (GtkButton *, gpointer)
{
  // The second click of a double-click is the same request as its first, not the way out of
  // the picker that the first has just asked for.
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
      start_portal_pick (gtk_widget_get_window (state.window), on_pick_answered, nullptr);
    }
}

void
on_window_destroy_end_pick (GtkWidget *, gpointer)
{
  cancel_portal_pick_at_exit ();
}
