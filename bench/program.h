// Starting a program under test as a child process in a temporary HOME, and what /proc tells
// about it.
#pragma once

#include <string>
#include <vector>

#include "files.h"
#include "processes.h"
#include "xdesk.h"

namespace bench
{

// A program under test and its HOME, which goes with it.
struct Child
{
  desk::TempDir home;
  desk::Process process;
};

// Starts argv with HOME set to a fresh temporary directory and the rest of this process's
// environment: NO_AT_BRIDGE and XDG_DATA_DIRS come from the caller (scripts/bench.sh), which
// runs a benchmark without the accessibility bridge or as the program runs installed.
Child start (const std::vector<std::string> &argv);

// Ends the child (SIGTERM, then SIGKILL after two seconds) and passes on what it wrote to
// stderr.
void stop (Child &child);

// Waits for the child's window titled `title` to be viewable; false on timeout.
bool wait_for_window (const std::string &title, xdesk::Point &origin, int timeout_ms = 20000);

// Polls until the pixel at p shows colour; false on timeout.
bool wait_for_pixel (xdesk::Point p, Rgb colour, int timeout_ms);

// User plus system CPU time of the whole process, in clock ticks.
long long cpu_ticks (int pid);

// A field of /proc/<pid>/status in kB ("VmHWM", "VmRSS").
long status_kb (int pid, const char *field);

std::string format (const char *fmt, ...) __attribute__ ((format (printf, 1, 2)));

} // namespace bench
