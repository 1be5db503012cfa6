// A program with its eyedropper held, fed a steady stream of pointer motion from outside, and
// the CPU that it and the X server spend meanwhile (from /proc/<pid>/stat).
#pragma once

#include <functional>
#include <string>

#include "program.h"
#include "window.h"
#include "xdesk.h"

namespace bench
{

// A small step inside each patch as well, so that no two events in a row name one point.
xdesk::Point wobble (xdesk::Point p, int i);

// A program started afresh with its eyedropper held, the pointer over a patch of `colour`.
struct Held
{
  Child child;
  xdesk::Point preview;
  bool ok = false;
};
Held hold (const std::string &binary, const std::string &title, const Layout &layout,
           xdesk::Point over, Rgb colour);

// Lets go of the eyedropper and ends the program.
void let_go (Held &h);

struct Stream
{
  double cpu_share = 0;    // of one core, by the program
  double server_share = 0; // of one core, by the X server; -1 if it cannot be told
  double rate = 0;         // events a second
  xdesk::Point last;
};

// Motion to path (i) for the i-th event, one event a millisecond for ms milliseconds; the
// share of one core that pid, and the X server, used meanwhile.
Stream stream (int pid, int ms, const std::function<xdesk::Point (int)> &path);

} // namespace bench
