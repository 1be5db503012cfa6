// Copying a readout to the desktop clipboard.
#pragma once

#include <gtk/gtk.h>

void copy_to_clipboard (const gchar *text);

void on_rgb_copy_clicked (GtkButton *button, gpointer user_data);
void on_hex_copy_clicked (GtkButton *button, gpointer user_data);
