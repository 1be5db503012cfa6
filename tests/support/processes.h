// Other programs run as a person at the desk runs them: started with an environment of the
// test's choosing, waited for, their output read.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "files.h"

namespace desk
{

// A child process with its stdout and stderr written to files of its own. The destructor kills
// and reaps it if it still runs, so no test leaves a process behind.
struct Process
{
  pid_t pid = -1;
  int status = 0; // the wait status, once reaped
  bool reaped = false;
  TempDir output;

  Process () = default;
  ~Process ();
  Process (const Process &) = delete;
  Process &operator= (const Process &) = delete;
  Process (Process &&other) noexcept;

  // True once the process has ended (it is then reaped).
  bool exited ();
  // Waits for the end; true if it came within the time.
  bool wait_exit (int timeout_ms = 10000);
  // True if it ended normally with this exit status.
  bool exited_with (int code) const;
  void kill_now ();
  // Asks it to end (SIGTERM) as a session does, and kills it if it has not within grace_ms.
  void end (int grace_ms = 2000);

  std::string stdout_text () const;
  std::string stderr_text () const;
};

// One change to a child's environment: sets name to value, or removes name when unset.
struct EnvChange
{
  std::string name;
  std::string value;
  bool unset = false;
};

// Starts argv[0] (looked up on PATH) with the test's environment plus the changes, its
// standard input from /dev/null. Aborts the test program if the program cannot be started.
void spawn (Process &p, const std::vector<std::string> &argv,
            const std::vector<EnvChange> &env = {});

// Starts $HUEVANE_BINARY with HOME set to home.
void spawn_huevane (Process &p, const std::string &home, const std::vector<std::string> &args = {},
                    const std::vector<EnvChange> &env = {});

// Runs a program to its end; its standard output (bytes as they came), or none if it did not
// end within the time or ended other than with status 0.
std::optional<std::string> run (const std::vector<std::string> &argv, int timeout_ms = 60000);

// What a forked copy of this process did: its wait status and all it printed.
struct ChildResult
{
  int status;
  std::string output; // stdout and stderr together, in the order written
};

// The exit status of a copy whose body threw.
constexpr int child_threw = 4;

// Starts body in a forked copy of this process and returns at once; body's result is the
// copy's exit status, and its stdout and stderr go together, in the order written, to
// p.stdout_text (). For a copy that must run beside the test: one to kill mid-way, a writer
// that holds a pipe open, a reader that must still be waiting.
void start_in_child (Process &p, const std::function<int ()> &body);

// Runs body in a forked copy, as start_in_child does, and waits for its end. For what the
// test process itself must not undergo: lost capabilities, a system call filter, a capped
// address space, a kill.
ChildResult run_in_child (const std::function<int ()> &body);

} // namespace desk
