// The eyedropper: the way it takes colours from the screen, chosen once for the display.
#include "sampler/eyedropper.h"

#include "sampler/desktop_picker.h"
#include "sampler/hold_sampling.h"
#include "sampler/one_shot.h"
#include "sampler/screen_probe.h"

void
connect_eyedropper_button (GtkWidget *button)
{
  // Where the screen cannot be read, every read would be black, and the desktop picks instead.
  if (root_window_readable ())
    {
      g_signal_connect (button, "button-press-event", G_CALLBACK (on_eyedropper_button_press),
                        nullptr);
      g_signal_connect (button, "clicked", G_CALLBACK (on_eyedropper_clicked), nullptr);
    }
  else
    {
      g_signal_connect (button, "button-press-event",
                        G_CALLBACK (on_eyedropper_press_for_desktop_picker), nullptr);
      g_signal_connect (button, "clicked", G_CALLBACK (on_eyedropper_clicked_for_desktop_picker),
                        nullptr);
    }
}
