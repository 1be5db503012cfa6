// The one record of application state, shared by every handler of the program.
#pragma once

#include <array>
#include <gtk/gtk.h>

#include "palette/swatch_count.h"

struct AppState
{
  GtkWidget *window = nullptr;
  GtkWidget *slider_r = nullptr;
  GtkWidget *slider_g = nullptr;
  GtkWidget *slider_b = nullptr;
  GtkWidget *entry_r = nullptr;
  GtkWidget *entry_g = nullptr;
  GtkWidget *entry_b = nullptr;
  GtkWidget *preview_area = nullptr;
  GtkWidget *rgb_output = nullptr;
  GtkWidget *hex_output = nullptr;
  GtkWidget *eyedropper_button = nullptr;
  GtkWidget *rgb_copy_button = nullptr;
  GtkWidget *hex_copy_button = nullptr;
  GtkWidget *swatch_grid = nullptr;
  std::array<GtkWidget *, swatch_count> swatch_buttons{};
  std::array<GtkCssProvider *, swatch_count> swatch_providers{};
  std::array<GdkRGBA, swatch_count> swatch_colours{};
  gint selected_swatch = -1;
  gboolean eyedropper_active = FALSE;
  GdkSeat *grabbed_seat = nullptr;
  gboolean eyedropper_double_pressed = FALSE; // its press in hand ends a double or triple click
  GtkCssProvider *preview_provider = nullptr;
  GtkWidget *entry_to_replace = nullptr; // focused from the keyboard, no key on it yet
};

extern AppState state;

// Gives the record its initial values again, the program's references to style providers
// released: for a window built anew after the one before has closed.
void reset_state ();
