// The eyedropper's button and its labels.
#pragma once

#include <gtk/gtk.h>

inline constexpr const char *eyedropper_idle_label = "🔍 Sample (hold)";
inline constexpr const char *eyedropper_sampling_label = "Sampling...";

// The button with its idle label, as gtk_button_new_with_label makes it. Its accessible name
// is "Sample colour" while it shows that label, and the label it shows otherwise
// ("Sampling..."); its accessible description tells how to use it.
GtkWidget *eyedropper_button_new ();
