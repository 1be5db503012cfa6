// The real desktop portal, started on the test's private session bus.
#include "real_portal.h"

#include <gio/gio.h>

#include <csignal>
#include <fstream>
#include <vector>

#include "files.h"
#include "processes.h"
#include "waiting.h"

namespace real_portal
{

namespace
{

const char *const frontend = "/usr/libexec/xdg-desktop-portal";
const char *const wlr_backend = "/usr/libexec/xdg-desktop-portal-wlr";
const char *const gtk_backend = "/usr/libexec/xdg-desktop-portal-gtk";

bool
name_has_owner (GDBusConnection *bus, const char *name)
{
  GVariant *reply = g_dbus_connection_call_sync (
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new ("(s)", name), G_VARIANT_TYPE ("(b)"), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr,
      nullptr);
  gboolean owned = FALSE;
  if (reply)
    {
      g_variant_get (reply, "(b)", &owned);
      g_variant_unref (reply);
    }
  return owned;
}

// The parent of a process, from /proc; 0 when it has gone.
pid_t
parent_of (pid_t pid)
{
  std::ifstream stat ("/proc/" + std::to_string (pid) + "/stat");
  std::string line;
  std::getline (stat, line);
  size_t end = line.rfind (')');
  if (end == std::string::npos || end + 4 > line.size ())
    return 0;
  return pid_t (std::atol (line.c_str () + end + 4));
}

// Every process below root, children before their parents' siblings' children.
std::vector<pid_t>
descendants (pid_t root)
{
  std::vector<pid_t> found{ root };
  for (size_t i = 0; i < found.size (); i++)
    for (const std::string &entry : desk::list_directory ("/proc"))
      {
        pid_t pid = pid_t (std::atol (entry.c_str ()));
        if (pid > 0 && parent_of (pid) == found[i])
          found.push_back (pid);
      }
  found.erase (found.begin ());
  return found;
}

} // namespace

struct Processes
{
  desk::Process pipewire, wlr, gtk, portal;
};

std::string
missing_program ()
{
  for (const char *path : { frontend, wlr_backend, gtk_backend })
    if (!g_file_test (path, G_FILE_TEST_IS_EXECUTABLE))
      return std::string (path) + " is not installed";
  for (const char *name : { "pipewire", "slurp", "grim" })
    {
      gchar *path = g_find_program_in_path (name);
      bool found = path != nullptr;
      g_free (path);
      if (!found)
        return std::string (name) + " is not installed";
    }
  return "";
}

Stack::Stack () : processes_ (std::make_unique<Processes> ())
{
  const char *runtime_dir = g_getenv ("XDG_RUNTIME_DIR");
  g_autoptr (GDBusConnection) bus = g_bus_get_sync (G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus || !runtime_dir)
    return;
  // The frontend picks its back ends by the desktop's name; the toolkit's warnings about the
  // services a full session would have are no failure of theirs.
  const std::vector<desk::EnvChange> env = {
    { "XDG_CURRENT_DESKTOP", "sway" },
    { "G_DEBUG", "", true },
    { "GDK_BACKEND", "wayland" },
  };
  const std::string pipewire_socket = std::string (runtime_dir) + "/pipewire-0";
  g_autofree gchar *pipewire = g_find_program_in_path ("pipewire");
  if (!pipewire)
    return;
  desk::spawn (processes_->pipewire, { pipewire }, env);
  // The wlroots back end gives up at once when pipewire is not there yet.
  bool up = desk::wait_until (
      [&] { return g_file_test (pipewire_socket.c_str (), G_FILE_TEST_EXISTS); });
  if (up)
    {
      desk::spawn (processes_->wlr, { wlr_backend }, env);
      desk::spawn (processes_->gtk, { gtk_backend }, env);
      // The frontend looks its back ends up once, as it starts.
      up = desk::wait_until ([&] {
        return name_has_owner (bus, "org.freedesktop.impl.portal.desktop.wlr")
               && name_has_owner (bus, "org.freedesktop.impl.portal.desktop.gtk");
      });
    }
  if (up)
    {
      desk::spawn (processes_->portal, { frontend }, env);
      up = desk::wait_until (
          [&] { return name_has_owner (bus, "org.freedesktop.portal.Desktop"); });
    }
  ready_ = up;
}

Stack::~Stack ()
{
  // The back end runs its picker as a shell command of its own; that goes first.
  if (processes_->wlr.pid > 0)
    for (pid_t child : descendants (processes_->wlr.pid))
      ::kill (child, SIGKILL);
  processes_->portal.kill_now ();
  processes_->gtk.kill_now ();
  processes_->wlr.kill_now ();
  processes_->pipewire.kill_now ();
}

std::string
Stack::output () const
{
  std::string text;
  const std::pair<const char *, const desk::Process *> all[] = {
    { "pipewire", &processes_->pipewire },
    { "wlr", &processes_->wlr },
    { "gtk", &processes_->gtk },
    { "portal", &processes_->portal },
  };
  for (auto [name, p] : all)
    text += std::string ("--- ") + name + ":\n" + p->stdout_text () + p->stderr_text ();
  return text;
}

} // namespace real_portal
