// The desktop's real portal on the test's session bus, for a sway desktop: the frontend, the
// wlroots back end (whose colour picker is slurp, whose capture is grim), the GTK back end
// (the frontend offers Screenshot only beside an Access back end) and the pipewire daemon the
// wlroots back end needs. Only what the test starts runs: the bus activates nothing.
#pragma once

#include <memory>
#include <string>

namespace real_portal
{

// Which program of the stack is not installed ("" when all are), as a reason to skip.
std::string missing_program ();

struct Processes;

// Starts the stack and waits until the portal answers on the bus; stops it all, the
// picker's processes included, on destruction.
class Stack
{
public:
  Stack ();
  ~Stack ();
  Stack (const Stack &) = delete;
  Stack &operator= (const Stack &) = delete;

  // True once org.freedesktop.portal.Desktop is owned and the back ends are on the bus.
  bool
  ready () const
  {
    return ready_;
  }
  // What the stack's processes wrote, for a failure message.
  std::string output () const;

private:
  std::unique_ptr<Processes> processes_;
  bool ready_ = false;
};

} // namespace real_portal
