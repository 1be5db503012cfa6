// The X display as a person at the desk meets it: the driver's own connection, and XTest
// pointer and key input.
#pragma once

// Xlib stays out of this header: its macros (None, Bool) clash with GoogleTest.
struct _XDisplay;
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace desk
{

// Ends the program with a message, where the desktop cannot do what every test relies on.
[[noreturn]] void give_up (const std::string &what);

// The driver's own connection to $DISPLAY, apart from the toolkit's.
_XDisplay *display ();

void move_pointer (int x, int y);
void press_button (int button);
void release_button (int button);
void click_button (int button);

// A key by its keysym name ("a", "Return", "BackSpace"), with optional modifiers held:
// key ("a", { "Control_L" }). Returns once the server has taken the key events, which may
// reach the window with the focus later; returns how many it sent (presses and releases).
int key (const std::string &keysym, std::initializer_list<const char *> modifiers = {});

// Types each character of an ASCII text as a key press and release; returns the number of
// key events sent, as key does.
int type_text (const std::string &text);

// One motion per point, all sent in one stream with no wait between them, as fast as the
// server takes them; returns once the server has handled them all.
void send_motions (const std::vector<std::pair<int, int>> &points);

// One motion queued on the driver's connection without waiting for the server; flush ()
// sends what is queued at once, sync () also waits until the server has handled it.
void queue_motion (int x, int y);
void flush ();

// Waits until the server has handled everything sent on the driver's connection.
void sync ();

// The process id of the X server of $DISPLAY (from its lock file), -1 if it cannot be told.
int x_server_pid ();

} // namespace desk
