// The running program's controls as assistive technology sees them over the accessibility
// bus: where they are on the screen, their names and their texts. For end-to-end tests that
// must find the buttons to click the way a person finds them, by what they show.
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>

#include "e2e.h"

namespace accessible
{

// An accessible object of the program, held by the test (an AtspiAccessible).
struct Control
{
  void *object = nullptr;
  Control () = default;
  explicit Control (void *o) : object (o) {}
  Control (const Control &) = delete;
  Control &operator= (const Control &) = delete;
  Control (Control &&other) noexcept : object (other.object) { other.object = nullptr; }
  Control &operator= (Control &&other) noexcept;
  ~Control ();
  explicit operator bool () const { return object != nullptr; }

  e2e::Rect extents () const; // in screen coordinates
  // Relative to its window: a Wayland client knows no screen coordinates.
  e2e::Rect extents_in_window () const;
  std::string name () const; // read anew, not from a cache
  std::string text () const; // the whole text of a text control
};

// Waits until the process shows a control of this role ("push button", "text", ...) and
// name; an empty Control if none came in time.
Control find (pid_t pid, const std::string &role, const std::string &name, int timeout_ms = 10000);

// Real pointer input at the middle of a control.
void click (const Control &control);

} // namespace accessible
