// Names for the controls that show no text of their own, for screen readers and other
// assistive technology.
#pragma once

// Gives the swatch buttons ("Swatch 1" to "Swatch 24", in swatch index order, so "Swatch n"
// is line n of the palette file), the preview, the copy buttons, the sliders, the channel
// entries and the readouts accessible names. Nothing drawn changes. Called once the swatch
// grid is populated.
void set_accessible_names ();
