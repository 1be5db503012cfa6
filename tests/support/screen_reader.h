// A screen reader of the test's own: the real Orca, heard through what it hands to speech.
// It runs on the desktop of scripts/with-desktop.sh (its X server, session bus and
// accessibility bus), with its settings from a HOME of its own and under a process name of its
// own, so that it neither reads nor replaces anybody's Orca. Its speech goes to a
// speech-dispatcher of its own whose one output module writes each utterance to a file
// instead of a synthesiser.
#pragma once

#include <string>
#include <vector>

#include "files.h"
#include "processes.h"

namespace screen_reader
{

// What was spoken: as the synthesiser was given it (after speech-dispatcher's symbol and emoji
// dictionaries, one line a chunk, spaces trimmed and runs of them made one), and as Orca sent
// it (the SPEECH OUTPUT lines of its debug log).
struct Heard
{
  std::vector<std::string> synthesised;
  std::vector<std::string> sent;
};

// One line per utterance, for failure messages.
std::string to_text (const std::vector<std::string> &lines);

struct Orca
{
  // Starts speech-dispatcher and Orca and waits until Orca has said it is on; started tells
  // whether it did, problem why not.
  Orca ();
  // Stops both, also when the test has failed.
  ~Orca ();
  Orca (const Orca &) = delete;
  Orca &operator= (const Orca &) = delete;

  bool started = false;
  std::string problem;

  // From here on, heard () gives only what is spoken later.
  void mark ();
  Heard heard () const;

  // Waits until what was synthesised since the mark holds these lines, in this order and
  // consecutively, then until nothing more comes for quiet_ms; returns all that was heard.
  Heard wait_for (const std::vector<std::string> &lines, int timeout_ms = 10000,
                  int quiet_ms = 800);

  desk::TempDir dir;
  desk::Process speech;
  desk::Process orca;

private:
  size_t synthesised_mark = 0, sent_mark = 0;
};

} // namespace screen_reader
