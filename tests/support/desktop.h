// Test helpers that act on the X display from outside, as a person at the desk would:
// XTest pointer and key input, and pixels read back from the screen.
#pragma once

// Xlib stays out of this header: its macros (None, Bool) clash with GoogleTest.
struct _XDisplay;
#include <string>

#include "colour.h"

namespace desk
{

// The helpers' own connection to $DISPLAY, apart from the toolkit's.
_XDisplay *display ();

void move_pointer (int x, int y);
void press_button (int button);
void release_button (int button);
void click_button (int button);

// A key by its keysym name ("a", "Return", "BackSpace"), with optional modifiers held:
// key ("a", { "Control_L" }).
void key (const std::string &keysym, std::initializer_list<const char *> modifiers = {});

// Types each character of an ASCII text as a key press and release.
void type_text (const std::string &text);

// The colour of one screen pixel, read from the root window.
Rgb pixel_at (int x, int y);

// Waits until the server has handled everything sent on the helpers' connection.
void sync ();

} // namespace desk
