// Waiting for something on the desktop to happen, the one way every test and benchmark waits.
#pragma once

#include <functional>
#include <string>

namespace desk
{

// Looks at the condition every millisecond until it holds or timeout_ms have passed; true if
// it held. When the time runs out and `what` is given, says on stderr what never came.
bool wait_until (const std::function<bool ()> &condition, int timeout_ms = 10000,
                 const std::string &what = "");

// For benchmarks: how long until the condition holds, in microseconds, looking at it every
// interval_us; -1 if it did not hold within timeout_ms.
long long microseconds_until (const std::function<bool ()> &condition, int timeout_ms,
                              int interval_us = 1000);

// Lets time pass, for checks that something does not happen.
void run_for (int ms);

// What runs before each look at a condition, in every wait: a process that holds a window of
// its own lets its toolkit handle events here, so that its window answers while it waits.
void run_while_waiting (std::function<void ()> step);

} // namespace desk
