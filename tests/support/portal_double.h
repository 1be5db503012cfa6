// A stand-in for the desktop portal's colour picker on the test's session bus: it answers
// every PickColor the way the test scripted it, misbehaving on purpose where asked, and
// records what the program asked for.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace portal_double
{

enum class Answer
{
  colour,    // Response 0 with the scripted colour
  cancelled, // Response 1, as when the user dismisses the picker
  other,     // Response 2, the portal's "other" failure
  error,     // an error reply to PickColor itself
  never,     // a request handle, then no Response until the test sends one (respond)
  held,      // no reply to PickColor at all until the test gives one (fail_held_calls); the
             // request is on the token's path meanwhile, so a Close reaches it
  absent,    // no portal on the bus: the calls are only watched, and fail as unanswerable
};

// A Response that must not count, sent right after the handle: the scripted colour's inverse.
enum class Decoy
{
  none,
  other_path,       // on another request's path
  other_connection, // on the request's path, from a connection that does not own the portal
};

// What the double does with one PickColor call.
struct Script
{
  Answer answer = Answer::colour;
  std::array<double, 3> colour{};
  // For Answer::colour: the whole body of the Response, in GVariant text, in place of
  // (0, {'color': colour}).
  const char *response_body = nullptr;
  int responses = 1; // a Response sent more than once carries the inverse colour after the first
  Decoy decoy = Decoy::none;
  // The handle names a path of the double's own, not the one the handle_token fixed; as a
  // person's pick comes later, the Response on it waits until the caller listens there.
  bool own_path = false;
  // The Response goes out before the reply that names the request, as it may from a portal
  // whose picker answers at once.
  bool answer_first = false;
};

struct State;

// Owns org.freedesktop.portal.Desktop on the session bus from construction (once the name is
// held) until destruction or leave_bus. As the real portal does, it ends the requests of a
// caller that leaves the bus, without a Response. It serves the bus from a thread of its own, so
// the test needs no main loop of its own to keep it answering.
class Portal
{
public:
  explicit Portal (Answer answer, std::array<double, 3> colour = { 0, 0, 0 });
  // Call n follows scripts[n], the last script all calls after it.
  explicit Portal (std::vector<Script> scripts);
  ~Portal ();
  Portal (const Portal &) = delete;
  Portal &operator= (const Portal &) = delete;

  int picks () const;  // PickColor calls received (or, when absent, seen on the bus)
  int closes () const; // Request.Close calls received on a request of ours
  int decoys () const; // decoy Responses sent
  // Requests received and not yet ended by a Response, a Close, an error reply or their
  // caller's leaving the bus; and the most that were ever open at once.
  int open_requests () const;
  int most_open () const;
  // The match rules that callers hold now on the portal's names and interfaces (its
  // requests' Responses, the owner of its name), counted since the double came on the bus.
  int portal_rules () const;
  // The parent_window argument of the latest PickColor ("" before the first).
  std::string parent_window () const;

  // Every call from now on follows this script.
  void answer_from_now (Script script);
  // Response 0 with this colour on the latest open request.
  void respond (std::array<double, 3> colour);
  // Answers the held PickColor calls with this D-Bus error.
  void fail_held_calls (const std::string &error_name);
  // Leaves the bus as a portal that exits does: its name, its requests and its held calls go.
  void leave_bus ();

private:
  std::unique_ptr<State> state_;
};

// The test's session bus answers no one, as a daemon that is swapped out or busy starting
// services does, from construction until destruction: its daemon is stopped, and so is every
// call and signal through it, the double's own included. A watchdog lets it go on by itself
// after held_at_most_ms, should the test end without the destructor.
class StuckBus
{
public:
  explicit StuckBus (int held_at_most_ms = 20000);
  ~StuckBus ();
  StuckBus (const StuckBus &) = delete;
  StuckBus &operator= (const StuckBus &) = delete;

private:
  int daemon_ = -1;
  int watchdog_ = -1;
};

} // namespace portal_double
