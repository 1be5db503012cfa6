// Channel controls: the three sliders hold the current colour, the entries follow them.
#pragma once

#include <gtk/gtk.h>

#include "editor/current_colour.h"

// Makes a colour current (each value brought into 0..255) and refreshes everything.
void set_sliders_from_colour (gint r, gint g, gint b);

void update_entries_from_sliders ();

void on_slider_changed (GtkRange *range, gpointer user_data);
void on_entry_changed (GtkEditable *editable, gpointer user_data);

// Focus from the keyboard leaves the entry's text unselected, so that a screen reader presents
// the entry rather than a selection; the first key that edits the text then replaces all of
// it, as typing over the selection the toolkit would have made does.
void on_entry_grab_focus (GtkWidget *entry, gpointer user_data);
gboolean on_entry_key_press (GtkWidget *entry, GdkEventKey *event, gpointer user_data);
gboolean on_entry_button_press (GtkWidget *entry, GdkEventButton *event, gpointer user_data);
