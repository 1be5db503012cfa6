// The X selections (the clipboard, PRIMARY) as other clients see them.
#pragma once

#include <optional>
#include <string>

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

} // namespace desk
