// Waiting for something on the desktop to happen.
#include "waiting.h"

#include <cstdio>
#include <glib.h>

namespace desk
{

namespace
{

// Polls a condition on the monotonic clock, running one process-wide step before each look so that
// the process can handle its own events meanwhile. The step is empty until run_while_waiting sets
// it.
std::function<void ()> &
between_looks ()
{
  static std::function<void ()> step;
  return step;
}

void
step ()
{
  // Calling an empty std::function would throw.
  if (between_looks ())
    between_looks () ();
}

} // namespace

void
run_while_waiting (std::function<void ()> s)
{
  between_looks () = std::move (s);
}

long long
microseconds_until (const std::function<bool ()> &condition, int timeout_ms, int interval_us)
{
  gint64 start = g_get_monotonic_time (), end = start + gint64 (timeout_ms) * 1000;
  while (true)
    {
      step ();
      // The clock is tested after the condition, so even a timeout of 0 gives one look.
      if (condition ())
        return g_get_monotonic_time () - start;
      if (g_get_monotonic_time () > end)
        return -1;
      g_usleep (gulong (interval_us));
    }
}

bool
wait_until (const std::function<bool ()> &condition, int timeout_ms, const std::string &what)
{
  // 0 is a success too: the condition held at the first look.
  if (microseconds_until (condition, timeout_ms) >= 0)
    return true;
  if (!what.empty ())
    std::fprintf (stderr, "waited %d ms in vain for: %s\n", timeout_ms, what.c_str ());
  return false;
}

void
run_for (int ms)
{
  gint64 end = g_get_monotonic_time () + gint64 (ms) * 1000;
  while (g_get_monotonic_time () < end)
    {
      step ();
      g_usleep (1000);
    }
}

} // namespace desk
