// Test helpers for a sway desktop (scripts/with-wayland.sh), acting from outside as a person
// at the desk would: the compositor's view of the windows, a virtual pointer, and the screen's
// pixels read back from the compositor.
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>

#include "screen.h"

namespace wayland
{

// A window of the process as the compositor shows it, on Wayland or through Xwayland.
struct Window
{
  desk::Rect rect;      // its contents on the screen
  std::string app_id;   // a Wayland window's app_id, "" for an X11 one
  std::string wm_class; // an X11 window's WM_CLASS class, "" for a Wayland one
  std::string wm_instance;
};

// The process's window once the compositor shows it with a size; none if it did not come.
std::optional<Window> wait_for_window (pid_t pid, int timeout_ms = 10000);

// Asks the compositor to close the process's window, as its close button does.
void close_window (pid_t pid);

// A virtual pointer on the compositor's seat: absolute moves and button 1, 2 or 3.
void move_pointer (int x, int y);
void press_button (int button);
void release_button (int button);
void click_at (int x, int y);

// Screen pixels of a rectangle, read back from the compositor.
desk::Image capture (desk::Rect area);

} // namespace wayland
