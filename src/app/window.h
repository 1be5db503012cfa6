// The main window: building the widget tree and wiring every handler.
#pragma once

#include <gtk/gtk.h>

#include "config.h"

inline constexpr const char *app_id = HUEVANE_APP_ID;

// Builds and shows the one window; a further activation presents it instead.
void activate (GtkApplication *app, gpointer user_data);
