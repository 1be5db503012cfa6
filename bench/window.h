// The program's real window inside a benchmark process, built by activate in a temporary
// HOME, and where its widgets lie.
#pragma once

#include <functional>
#include <gtk/gtk.h>
#include <optional>
#include <string>
#include <vector>

#include "floor.h"
#include "xdesk.h"

namespace bench
{

// Builds the window in a temporary HOME (without a palette file) and waits until it is
// mapped and drawn.
void open_window ();
void close_window ();

// Handles everything the toolkit has pending, without waiting.
void iterate ();

// A widget's centre relative to the top-level window's origin.
xdesk::Point centre_in_window (GtkWidget *widget);

// Where the widgets a benchmark drives lie in a window of the program, learnt from a window
// built in this process; the real binary lays them out the same way.
struct Layout
{
  xdesk::Point preview;
  xdesk::Point eyedropper;
  xdesk::Point entry_r;
  xdesk::Point swatch_first;
  xdesk::Point swatch_last;
};
Layout learn_layout ();

// A floor window (floor.h) in this process, on an application of its own, once it is mapped
// and drawn; closing it destroys it.
floor_ref::Window *open_floor_window (const char *title);
void close_floor_window (floor_ref::Window *w);

// Where the same widgets lie in a floor window.
Layout learn_floor_layout ();

// Prints one row of the results table; a row without a goal shows "—" for met.
void row (const std::string &figure, const std::string &measured, const std::string &reference,
          double ratio, const std::string &goal, std::optional<bool> met);

double median (std::vector<double> v);

// n calls of a sampling function, the pointer moved between two targets of known colours
// before each (untimed, with the toolkit's pending work handled): the mean time of a call,
// and how many calls left another colour than the target's as the result.
struct Round
{
  double us_per_call = 0;
  int wrong = 0;
};
Round run_round (int n, const xdesk::Point targets[2], const Rgb colours[2],
                 const std::function<void ()> &call, const std::function<Rgb ()> &result);

} // namespace bench
