// Picking through the desktop's own colour picker, where the screen cannot be read back.
#pragma once

#include <gdk/gdk.h>

#include <optional>

#include "colour.h"

// Called once when the pick ends by itself: with the colour the person picked, or none when
// the picker was dismissed, failed or left. Never called for a pick that was cancelled.
using PortalPickAnswer = void (*) (std::optional<Rgb> colour);

// Asks the desktop for one pick, its picker placed by the parent window. One pick at a time:
// while one is pending, nothing.
void start_portal_pick (GdkWindow *parent, PortalPickAnswer answer);

// Whether a pick is under way (started, neither answered nor cancelled).
bool portal_pick_pending ();

// Ends the pending pick and has the desktop close its picker.
void cancel_portal_pick ();

// As cancel_portal_pick, when the process ends with its window and no reply will be handled.
void cancel_portal_pick_at_exit ();
