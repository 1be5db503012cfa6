// Names for the controls that show no text of their own, for screen readers and other
// assistive technology.
#pragma once

#include <string>

// Gives the swatch buttons ("Swatch 1" to "Swatch 24", in swatch index order, so "Swatch n"
// is line n of the palette file), the preview, the copy buttons, the eyedropper, the sliders,
// the channel entries and the readouts accessible names. Nothing drawn changes. Called once
// the swatch grid is populated.
void set_accessible_names ();

// Tells assistive technology a swatch's colour (as the decimal readout shows it) and whether
// it is the selected one. Indices outside 0..23 are ignored.
void update_swatch_accessible (int index);

// Has a screen reader say the text once, as the end of an action: nothing is shown.
void announce (const std::string &text);
