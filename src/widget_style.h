// Colouring a widget through a style provider of its own.
#pragma once

#include <gtk/gtk.h>
#include <string>

// Takes the widget's old provider off and releases it, then installs a new one holding the
// style sheet at GTK_STYLE_PROVIDER_PRIORITY_USER, keeps it in provider and queues a redraw.
void replace_style_provider (GtkWidget *widget, GtkCssProvider *&provider, const std::string &css);
