// Whether the display gives back the pixels of the root window.
#pragma once

// Asked of the display once per process; the answer holds for the rest of the run.
bool root_window_readable ();
