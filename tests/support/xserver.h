// What only the plain X server's driver gives (scripts/with-desktop.sh: Xvfb with openbox),
// beside the desktop vocabulary of desktop.h that xserver.cpp implements.
#pragma once

#include "desktop.h"
#include "screen.h"

namespace xserver
{

// The X window of a window the window manager manages (desktop::Window::id on this desktop),
// for the properties window_manager.h reads of it.
desk::Xid xid (const desktop::Window &w);

} // namespace xserver
