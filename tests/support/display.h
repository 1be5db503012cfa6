// The X display itself: the driver's own connection, its X server, and the streams of XTest
// motions that only an X server takes (the desktop's input, whichever the desktop, is desktop.h's).
#pragma once

// Xlib stays out of this header: its macros (None, Bool) clash with GoogleTest.
struct _XDisplay;
#include <string>
#include <utility>
#include <vector>

namespace desk
{

// Ends the program with a message, where the desktop cannot do what every test relies on.
[[noreturn]] void give_up (const std::string &what);

// The driver's own connection to $DISPLAY, apart from the toolkit's.
_XDisplay *display ();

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
