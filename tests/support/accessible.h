// A program's controls as assistive technology meets them over the accessibility bus: found by
// role and name as a person finds them by what they show, read, and used through the bus.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

#include "screen.h"

namespace desk
{

// An accessible object of another process, held by the test (an AtspiAccessible).
struct Accessible
{
  void *object = nullptr;
  Accessible () = default;
  explicit Accessible (void *o) : object (o) {}
  Accessible (const Accessible &) = delete;
  Accessible &operator= (const Accessible &) = delete;
  Accessible (Accessible &&other) noexcept : object (other.object) { other.object = nullptr; }
  Accessible &operator= (Accessible &&other) noexcept;
  ~Accessible ();
  explicit operator bool () const { return object != nullptr; }

  std::string role () const;        // "push button", "text", "slider", ...
  std::string name () const;        // read anew, not from a cache
  std::string description () const; // read anew, not from a cache
  Rect extents () const;            // in screen coordinates
  // Relative to its window: a Wayland client knows no screen coordinates.
  Rect extents_in_window () const;
  bool showing () const;
  bool editable () const;
  bool checked () const; // a radio button's or check box's state

  std::string text () const; // the whole text of a text control
  // The text a button shows, which its name need not be.
  std::string
  label () const
  {
    return text ();
  }
  // Replaces the whole text, as a screen reader's user types it; false if it cannot.
  bool set_text (const std::string &text) const;

  // A slider's range and value; all zero for a control without a value.
  struct Value
  {
    double minimum = 0, maximum = 0, current = 0;
  };
  Value value () const;
  bool set_value (double value) const;

  // The names of its actions ("click"), and doing one of them.
  std::vector<std::string> actions () const;
  bool do_action (int index) const;
};

// Every accessible object of the process, its application first, read anew; none if the
// process is not on the bus.
std::vector<Accessible> accessibles_of (pid_t pid);

// Waits until the process shows a control of this role and name; an empty Accessible if none
// came in time.
Accessible find_accessible (pid_t pid, const std::string &role, const std::string &name,
                            int timeout_ms = 10000);

// Gives a control the keyboard focus through the accessibility bus, as a screen reader's user
// moves there; true once the control reports that it has the focus.
bool focus (const Accessible &control);

} // namespace desk
