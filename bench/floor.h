// The floor that the design sets: the program's widget tree, built with the same calls, and
// exactly the handler chain the design requires when the colour changes (three slider
// changes, the entry rewrites their handlers make, the readout rewrites and the preview's
// provider swaps), with the eyedropper's press, motion and release. Nothing else: no
// accessible names, no icon, no palette file, no clipboard, no swatch clicks. The benchmarks
// set the program against it, so that they measure the program, not the design.
#pragma once

#include <array>
#include <gtk/gtk.h>
#include <optional>

#include "colour.h"

namespace floor_ref
{

constexpr int swatches = 24;

// One window's worth of state; the handlers are handed it as their data, so that a benchmark
// process can hold more than one floor window.
struct Window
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
  std::array<GtkWidget *, swatches> swatch_buttons{};
  std::array<GtkCssProvider *, swatches> swatch_providers{};
  GtkCssProvider *preview_provider = nullptr;
  bool eyedropper_active = false;
  GdkSeat *grabbed_seat = nullptr;
};

// Builds the window on app with the given title and shows it, in the order the program's
// start-up follows: tree, swatch styles, handlers, sliders to 128, readouts and preview.
Window *build (GtkApplication *app, const char *title);

// The colour of the root window's pixel at (x, y), asked of the X server alone; none if the
// read fails.
std::optional<Rgb> root_pixel (GdkDisplay *display, int x, int y);

// Makes the colour under the pointer current, through the whole chain.
void sample_colour_at_pointer (Window *w);

Rgb current_colour (const Window *w);

} // namespace floor_ref
