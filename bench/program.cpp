// Starting a program under test as a child process, and what /proc tells about it.
#include "program.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <glib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "window.h"

namespace bench
{

Child
start (const std::vector<std::string> &argv)
{
  Child child;
  child.home = make_home ();
  gchar **env = g_get_environ ();
  env = g_environ_setenv (env, "HOME", child.home.c_str (), TRUE);
  env = g_environ_setenv (env, "NO_AT_BRIDGE", "1", TRUE);
  std::vector<gchar *> args;
  for (const std::string &a : argv)
    args.push_back (const_cast<gchar *> (a.c_str ()));
  args.push_back (nullptr);
  GPid pid = 0;
  GError *error = nullptr;
  if (!g_spawn_async (nullptr, args.data (), env,
                      GSpawnFlags (G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_SEARCH_PATH), nullptr,
                      nullptr, &pid, &error))
    {
      std::fprintf (stderr, "bench: cannot start %s: %s\n", argv[0].c_str (), error->message);
      std::exit (1);
    }
  g_strfreev (env);
  child.pid = pid;
  return child;
}

void
stop (Child &child)
{
  if (child.pid > 0)
    {
      kill (child.pid, SIGTERM);
      int status = 0;
      for (int i = 0; i < 200; i++)
        {
          if (waitpid (child.pid, &status, WNOHANG) == child.pid)
            {
              child.pid = 0;
              break;
            }
          g_usleep (10000);
        }
      if (child.pid > 0)
        {
          kill (child.pid, SIGKILL);
          waitpid (child.pid, &status, 0);
          child.pid = 0;
        }
    }
  if (!child.home.empty ())
    remove_home (child.home);
  child.home.clear ();
}

bool
wait_for_window (const std::string &title, xdesk::Point &origin, int timeout_ms)
{
  long long end = now_us () + timeout_ms * 1000LL;
  while (now_us () < end)
    {
      if (xdesk::find_viewable (title, origin))
        return true;
      g_usleep (1000);
    }
  return false;
}

bool
wait_for_pixel (xdesk::Point p, Rgb colour, int timeout_ms)
{
  long long end = now_us () + timeout_ms * 1000LL;
  while (now_us () < end)
    {
      if (desk::pixel_at (p.x, p.y) == colour)
        return true;
      g_usleep (100);
    }
  return false;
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
