// The X selections (the clipboard, PRIMARY) as other clients see them.
#pragma once

#include <optional>
#include <string>

#include "processes.h"
#include "screen.h"

namespace desk
{

// Makes a window of the driver's own the owner of PRIMARY; returns that window.
Xid own_primary ();

// The window that owns the named selection ("CLIPBOARD", "PRIMARY") now, 0 for none.
Xid selection_owner (const char *selection);

// The text on the named selection ("clipboard", "primary"), read by another client (xclip)
// as a paste into another program reads it; none if it found no text there. The owner may be
// this very process: every wait runs what run_while_waiting set, which lets it answer.
std::optional<std::string> paste (const char *selection = "clipboard");

// A clipboard manager of the test's own on the X display, as a desktop's X11 clipboard manager
// is: it owns CLIPBOARD_MANAGER, and when a program hands it the clipboard (SAVE_TARGETS) it
// takes the text, answers, and from then on owns the clipboard and serves the text itself. It
// runs in a forked copy of the test that p holds, and prints "took " and each text it took, on
// a line. Returns once it owns CLIPBOARD_MANAGER; false if it never did.
bool start_clipboard_manager (Process &p);

} // namespace desk
