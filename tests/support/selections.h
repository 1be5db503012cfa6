// The X selections as other clients see them.
#pragma once

namespace selections
{

// Makes a window of the test's own the owner of PRIMARY; returns that window.
unsigned long own_primary ();

// The window that owns PRIMARY now, 0 for none.
unsigned long primary_owner ();

// The window that owns the named selection ("CLIPBOARD") now, 0 for none.
unsigned long owner (const char *selection);

} // namespace selections
