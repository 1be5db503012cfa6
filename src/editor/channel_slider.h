// A channel's slider: a scale as gtk_scale_new_with_range makes it, whose accessible
// description is only the one given to it. GTK's own reports the drawn value there, so a
// screen reader would say the value twice.
#pragma once

#include <gtk/gtk.h>

GtkWidget *channel_slider_new (GtkOrientation orientation, double min, double max, double step);
