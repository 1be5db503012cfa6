// Accessible names and descriptions that cost nothing until assistive technology asks.
//
// The toolkit makes a widget's accessible only when a screen reader asks for it or the widget
// takes the focus. Making them all at start-up to name them would cost the start-up, and an
// entry with an accessible tells it of every change of its text. So the texts are kept on the
// widget, and given to its accessible when the toolkit makes it.
#pragma once

#include <gtk/gtk.h>

// The widget's accessible name: given at once if its accessible exists, else when it is made.
void set_accessible_name (GtkWidget *widget, const char *name);
// The same for its accessible description; an unchanged description is not told again.
void set_accessible_description (GtkWidget *widget, const char *description);

// The widget's accessible if the toolkit has made it, without making it; else nullptr.
AtkObject *made_accessible (GtkWidget *widget);

// For a widget type's class_init: its accessibles are made as its parent type makes them,
// then given the texts kept on the widget.
void give_kept_texts_to_accessible (GtkWidgetClass *widget_class);

// An entry, a button with a label and a drawing area as GTK makes them, whose accessibles are
// given the texts kept on them.
GtkWidget *named_entry_new ();
GtkWidget *named_button_new_with_label (const char *label);
GtkWidget *named_drawing_area_new ();
