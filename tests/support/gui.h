// In-process test helpers: the real window of the program, built once per test process by
// activate on a private desktop, and driven with real XTest input. Before every test the
// window is brought back to its start-up state (see restore_startup), so the tests of a
// program pass in any order.
#pragma once

#include <gtk/gtk.h>
#include <string>
#include <vector>

#include "colour.h"

namespace gui
{

// The temporary HOME of this test process (its .config holds the palette file).
const std::string &home ();

// The palette file's path in that HOME.
std::string palette_path ();

// The lines of the palette file in that HOME; none if there is no file.
std::vector<std::string> palette_lines ();

// Lets the toolkit handle everything the X server has for it, until nothing is left. Every
// wait of the driver (desk::wait_until, desk::run_for) does this before each look.
void settle ();

// A widget's allocation in root-window coordinates.
GdkRectangle screen_rect (GtkWidget *widget);

// Real pointer input at a widget's centre.
void move_to (GtkWidget *widget);
void click (GtkWidget *widget, int button = 1);

// Gives an entry the keyboard focus with a real click, caret at the end of its text.
void focus (GtkWidget *entry);

// Types into whatever has the focus; returns once the toolkit has handled every key event
// sent, which may reach it after a round trip to the X server has come back.
void type (const std::string &text);
void key (const std::string &keysym, std::initializer_list<const char *> modifiers = {});

std::string text_of (GtkWidget *entry);
int value_of (GtkWidget *slider);

// Entries and sliders of the three channels, in the order red, green, blue.
Rgb slider_values ();
Rgb entry_values ();
std::string entry_texts (); // "r|g|b"

// The start-up state, as captured right after activate returned.
struct Startup
{
  Rgb sliders;
  std::string entries;
  std::string rgb_output;
  std::string hex_output;
  int selected_swatch;
  // How many of the named controls (sliders, entries, readouts, copy buttons, preview,
  // eyedropper, swatches) had their accessible made already.
  int accessibles_made;
};
const Startup &startup ();

// Brings the window back to where it stood once it was first shown: no mouse button held,
// the pointer where it was, the palette file's bytes (or no file), the swatch colours, no
// swatch selected, the sliders, entries and readouts, the keyboard focus and the window's
// size. Runs before every test of a gui program; a state it cannot reach fails that test.
// The program has no way back to "no swatch selected", so this set-up writes the state
// record's field itself and restyles the swatches with the program's own refresh.
void restore_startup ();

} // namespace gui
