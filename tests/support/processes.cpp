// Other programs run as a person at the desk runs them.
#include "processes.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

#include "display.h"
#include "waiting.h"

// Starts child processes by posix_spawnp or by fork, sends their output to files in the Process's
// own directory, and collects their wait status. A Process moves from no pid, to a running pid, to
// reaped; every wait and kill path checks or sets that state, because a pid may be signalled or
// waited for only until it is reaped. The text readers simply read the output files, so they can
// be called while the child still runs.
extern char **environ;

namespace desk
{

Process::~Process ()
{
  if (pid > 0 && !reaped)
    kill_now ();
}

Process::Process (Process &&other) noexcept
    : pid (other.pid), status (other.status), reaped (other.reaped),
      output (std::move (other.output))
{
  // The moved-from object must give up the pid, or its destructor would kill the child the new
  // object now owns.
  other.pid = -1;
}

bool
Process::exited ()
{
  if (reaped)
    return true;
  if (pid <= 0)
    return false;
  int st = 0;
  // With WNOHANG, waitpid returns 0 while the child still runs, so only a return equal to pid
  // counts as an end.
  pid_t r = waitpid (pid, &st, WNOHANG);
  if (r == pid)
    {
      status = st;
      reaped = true;
    }
  return reaped;
}

bool
Process::wait_exit (int timeout_ms)
{
  return wait_until ([this] { return exited (); }, timeout_ms);
}

bool
Process::exited_with (int code) const
{
  // This does not poll: it is false until exited, wait_exit or a kill has reaped the child, and
  // false for a child ended by a signal.
  return reaped && WIFEXITED (status) && WEXITSTATUS (status) == code;
}

void
Process::kill_now ()
{
  // A pid of -1 passed to kill would signal every process the user may signal, and a reaped pid
  // may already belong to another process.
  if (pid <= 0 || reaped)
    return;
  ::kill (pid, SIGKILL);
  int st = 0;
  while (waitpid (pid, &st, 0) < 0 && errno == EINTR)
    ;
  status = st;
  reaped = true;
}

void
Process::end (int grace_ms)
{
  if (pid <= 0 || reaped)
    return;
  ::kill (pid, SIGTERM);
  if (!wait_exit (grace_ms))
    kill_now ();
}

std::string
Process::stdout_text () const
{
  return read_file (output / "stdout");
}

std::string
Process::stderr_text () const
{
  return read_file (output / "stderr");
}

void
spawn (Process &p, const std::vector<std::string> &argv, const std::vector<EnvChange> &env)
{
  std::vector<std::string> vars;
  for (char **e = environ; *e; e++)
    vars.emplace_back (*e);
  for (const EnvChange &c : env)
    {
      std::string prefix = c.name + "=";
      // The "=" in the prefix keeps a change to HOME from removing HOMEPAGE. A later change to the
      // same name replaces an earlier one.
      std::erase_if (vars, [&] (const std::string &v) { return v.rfind (prefix, 0) == 0; });
      if (!c.unset)
        vars.push_back (prefix + c.value);
    }
  // These arrays point into the strings, so they are filled only once vars has stopped growing.
  std::vector<char *> envp, args;
  for (std::string &v : vars)
    envp.push_back (v.data ());
  envp.push_back (nullptr);
  std::vector<std::string> argv_copy = argv;
  for (std::string &a : argv_copy)
    args.push_back (a.data ());
  args.push_back (nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init (&actions);
  posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
  std::string out = p.output / "stdout", err = p.output / "stderr";
  posix_spawn_file_actions_addopen (&actions, 1, out.c_str (), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen (&actions, 2, err.c_str (), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int rc = posix_spawnp (&p.pid, args[0], &actions, nullptr, args.data (), envp.data ());
  posix_spawn_file_actions_destroy (&actions);
  // posix_spawnp returns the error number itself rather than setting errno.
  if (rc != 0)
    give_up ("cannot start " + argv[0] + ": " + std::strerror (rc));
  p.reaped = false;
}

void
spawn_huevane (Process &p, const std::string &home, const std::vector<std::string> &args,
               const std::vector<EnvChange> &env)
{
  const char *binary = std::getenv ("HUEVANE_BINARY");
  if (!binary)
    give_up ("HUEVANE_BINARY is not set");
  std::vector<std::string> argv{ binary };
  argv.insert (argv.end (), args.begin (), args.end ());
  // HOME goes first so that a HOME entry in env overrides it.
  std::vector<EnvChange> all{ { "HOME", home } };
  all.insert (all.end (), env.begin (), env.end ());
  spawn (p, argv, all);
}

std::optional<std::string>
run (const std::vector<std::string> &argv, int timeout_ms)
{
  Process p;
  spawn (p, argv);
  // On a timeout, p's destructor kills and reaps the program.
  if (!p.wait_exit (timeout_ms) || !p.exited_with (0))
    return std::nullopt;
  return p.stdout_text ();
}

void
start_in_child (Process &p, const std::function<int ()> &body)
{
  std::string out_path = p.output / "stdout";
  int out = open (out_path.c_str (), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (out < 0)
    give_up ("cannot open " + out_path);
  pid_t pid = fork ();
  if (pid < 0)
    give_up (std::string ("cannot fork: ") + std::strerror (errno));
  if (pid == 0)
    {
      // Both descriptors share one open file and its offset, so the two streams append in turn
      // instead of overwriting each other.
      dup2 (out, 1);
      dup2 (out, 2);
      // An exception must not unwind into the test framework's copy in the child.
      int code = child_threw;
      try
        {
          code = body ();
        }
      catch (...)
        {
        }
      // _exit skips the atexit handlers and stdio buffers inherited from the parent.
      _exit (code);
    }
  close (out);
  p.pid = pid;
  p.reaped = false;
}

ChildResult
run_in_child (const std::function<int ()> &body)
{
  Process p;
  start_in_child (p, body);
  int status = -1;
  while (waitpid (p.pid, &status, 0) < 0 && errno == EINTR)
    ;
  // Recording the reaping here keeps p's destructor from signalling a pid that is gone.
  p.status = status;
  p.reaped = true;
  return { status, p.stdout_text () };
}

} // namespace desk
