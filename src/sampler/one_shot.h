// The eyedropper activated without a hold, by a key or an assistive technology: one sample
// where the pointer is, kept at once.
#pragma once

#include <gtk/gtk.h>

// Activation of the eyedropper where the screen can be read: Space or Enter, the accessibility
// click action. A whole click of the mouse is a hold, which the press has begun.
void on_eyedropper_clicked (GtkButton *button, gpointer user_data);
