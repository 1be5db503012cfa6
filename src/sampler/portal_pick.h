// Picking through the desktop's own colour picker, where the screen cannot be read back.
#pragma once

#include <gdk/gdk.h>

#include <optional>

#include "colour.h"

// Called once when the pick ends by itself: with the colour the person picked, or none when
// the picker was dismissed, failed or left. Never called for a pick that was cancelled.
using PortalPickAnswer = void (*) (std::optional<Rgb> colour, gpointer user_data);

// Asks the desktop for one pick, its picker placed by the parent window. One pick at a time:
// while one is pending, nothing. Returns at once; nothing of the pick ever waits on the bus, so
// a slow or stuck bus leaves the window answering, and the answer comes from the main loop.
void start_portal_pick (GdkWindow *parent, PortalPickAnswer answer, gpointer user_data);

// Whether a pick is under way (started, neither answered nor cancelled).
bool portal_pick_pending ();

// Ends the pending pick and has the desktop close its picker.
void cancel_portal_pick ();

// As cancel_portal_pick, when the process ends with its window and no reply will be handled.
void cancel_portal_pick_at_exit ();
