// A stand-in for the desktop portal's colour picker on the test's session bus: it answers
// every PickColor the way the test scripted it and records what the program asked for.
#pragma once

#include <array>
#include <memory>
#include <string>

namespace portal_double
{

enum class Answer
{
  colour,    // Response 0 with the scripted colour
  cancelled, // Response 1, as when the user dismisses the picker
  other,     // Response 2, the portal's "other" failure
  error,     // an error reply to PickColor itself
  never,     // a request handle, then no Response at all
  absent,    // no portal on the bus: the calls are only watched, and fail as unanswerable
};

struct State;

// Owns org.freedesktop.portal.Desktop on the session bus from construction (once the name is
// held) until destruction. It serves the bus from a thread of its own, so the test needs no
// main loop of its own to keep it answering.
class Portal
{
public:
  explicit Portal (Answer answer, std::array<double, 3> colour = { 0, 0, 0 });
  ~Portal ();
  Portal (const Portal &) = delete;
  Portal &operator= (const Portal &) = delete;

  int picks () const;  // PickColor calls received (or, when absent, seen on the bus)
  int closes () const; // Request.Close calls received on a request of ours
  // The parent_window argument of the latest PickColor ("" before the first).
  std::string parent_window () const;

private:
  std::unique_ptr<State> state_;
};

} // namespace portal_double
