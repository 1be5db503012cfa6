// Starting a program under test as a child process, and what /proc tells about it.
#include "program.h"
#include "desktop.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <glib.h>

#include "screen.h"
#include "waiting.h"
#include "window_manager.h"

namespace bench
{

Child
start (const std::vector<std::string> &argv)
{
  Child child;
  desk::spawn (child.process, argv, { { "HOME", child.home.path } });
  return child;
}

void
stop (Child &child)
{
  child.process.end (2000);
  std::fputs (child.process.stderr_text ().c_str (), stderr);
}

bool
wait_for_window (const std::string &title, xdesk::Point &origin, int timeout_ms)
{
  desk::Xid w = 0;
  if (!desk::wait_until ([&] { return (w = desk::viewable_window_named (title)) != 0; },
                         timeout_ms))
    return false;
  desk::Rect r = desk::client_rect (w);
  origin = { r.x, r.y };
  return true;
}

bool
wait_for_pixel (xdesk::Point p, Rgb colour, int timeout_ms)
{
  return desk::wait_until ([&] { return desktop::pixel_at (p.x, p.y) == colour; }, timeout_ms);
}

long long
cpu_ticks (int pid)
{
  gchar *path = g_strdup_printf ("/proc/%d/stat", pid);
  gchar *text = nullptr;
  long long ticks = -1;
  if (g_file_get_contents (path, &text, nullptr, nullptr))
    {
      // Fields after the command name, which may hold spaces: state is field 3, utime 14,
      // stime 15.
      const char *p = std::strrchr (text, ')');
      // The last ')' ends the command name even if the name holds one itself. p + 2 skips ") " and
      // lands on field 3; one %*c and ten skipped numbers cover fields 3 to 13, so the two stored
      // values are 14 and 15. Otherwise ticks stays -1.
      unsigned long long utime = 0, stime = 0;
      if (p
          && std::sscanf (p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime,
                          &stime)
                 == 2)
        ticks = static_cast<long long> (utime + stime);
      g_free (text);
    }
  g_free (path);
  return ticks;
}

long
status_kb (int pid, const char *field)
{
  gchar *path = g_strdup_printf ("/proc/%d/status", pid);
  gchar *text = nullptr;
  long kb = -1;
  if (g_file_get_contents (path, &text, nullptr, nullptr))
    {
      // The leading newline ties the match to the start of a line, and the colon to the whole
      // name. strtol then skips the padding and stops before the unit.
      std::string key = std::string ("\n") + field + ":";
      const char *p = std::strstr (text, key.c_str ());
      if (p)
        kb = std::strtol (p + key.size (), nullptr, 10);
      g_free (text);
    }
  g_free (path);
  return kb;
}

std::string
format (const char *fmt, ...)
{
  va_list args;
  va_start (args, fmt);
  gchar *text = g_strdup_vprintf (fmt, args);
  va_end (args);
  std::string s = text;
  g_free (text);
  return s;
}

} // namespace bench
