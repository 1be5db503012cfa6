// A channel's slider: a horizontal scale from 0 to 255 in whole steps, whose accessible
// description is only the one given to it. GTK's own reports the drawn value there, so a
// screen reader would say the value twice.
#pragma once

#include <gtk/gtk.h>

GtkWidget *channel_slider_new ();
