// The application's identity on the desktop: one instance per session, and a second start
// brings the running window back to the user instead of building another.
#include <algorithm>
#include <gio/gio.h>
#include <gtest/gtest.h>

#include "files.h"
#include "processes.h"
#include "screen.h"
#include "waiting.h"
#include "window_manager.h"
#include "xserver.h"

using desk::Xid;

namespace
{

constexpr const char *app_id = "io.github.huevane.Huevane";

// The first instance: started in a home of its own, its window shown by the window manager.
struct Running
{
  desk::TempDir home;
  desk::Process process;
  desktop::Window window;
  // Its X window, whose properties the window manager reads.
  Xid
  xid () const
  {
    return xserver::xid (window);
  }
  // The window as the window manager has it now; none while it does not show it.
  std::optional<desktop::Window>
  now () const
  {
    return desktop::window (window.id);
  }
};

void
start (Running &r)
{
  desk::spawn_huevane (r.process, r.home.path);
  std::optional<desktop::Window> shown = desktop::wait_for_window (r.process.pid);
  ASSERT_TRUE (shown) << "no Huevane window appeared";
  r.window = *shown;
}

// The windows titled "Huevane" that the window manager manages, of any process.
std::vector<Xid>
managed_huevane_windows ()
{
  std::vector<Xid> found;
  for (Xid w : desk::managed_windows ())
    if (desk::wm_name (w) == "Huevane")
      found.push_back (w);
  return found;
}

// A call that the running instance answers from its main loop: once it has answered, the
// instance has finished handling everything the second start asked of it.
void
round_trip_to_instance ()
{
  GDBusConnection *bus = g_bus_get_sync (G_BUS_TYPE_SESSION, nullptr, nullptr);
  ASSERT_NE (bus, nullptr);
  GVariant *reply = g_dbus_connection_call_sync (
      bus, app_id, "/io/github/huevane/Huevane", "org.gtk.Actions", "List", nullptr,
      G_VARIANT_TYPE ("(as)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  EXPECT_NE (reply, nullptr) << "the running instance does not answer";
  if (reply)
    g_variant_unref (reply);
  g_object_unref (bus);
}

// Starts the program again while the first instance runs; the second process hands over to
// the first and ends at once.
void
start_second_and_expect_hand_over (Running &first)
{
  desk::Process second;
  desk::spawn_huevane (second, first.home.path);
  ASSERT_TRUE (second.wait_exit ()) << "the second start did not end";
  EXPECT_TRUE (second.exited_with (0)) << "wait status " << second.status;
  EXPECT_EQ (second.stdout_text (), "");
  EXPECT_EQ (second.stderr_text (), "");
  EXPECT_FALSE (first.process.exited ()) << "the running instance ended";
}

// The first instance still has exactly its one window, and no other Huevane window is around.
void
expect_one_window (Running &first)
{
  ASSERT_NO_FATAL_FAILURE (round_trip_to_instance ());
  // A second window would now be on its way to the server; give it a moment to arrive.
  EXPECT_FALSE (desk::wait_until (
      [&] {
        return desk::windows_of (first.process.pid, "Huevane") != std::vector<Xid>{ first.xid () }
               || managed_huevane_windows () != std::vector<Xid>{ first.xid () };
      },
      500))
      << "windows of the instance: " << desk::windows_of (first.process.pid, "Huevane").size ()
      << ", managed Huevane windows: " << managed_huevane_windows ().size ();
}

// Its place in the stacking order, higher above; -1 while the window manager does not show it.
int
stacking_index (const desktop::Window &w)
{
  std::optional<desktop::Window> now = desktop::window (w.id);
  return now ? now->stacking : -1;
}

bool
has_state (Xid w, const std::string &name)
{
  std::vector<std::string> s = desk::net_wm_state (w);
  return std::find (s.begin (), s.end (), name) != s.end ();
}

// A call to the bus daemon itself.
GVariant *
ask_bus (GDBusConnection *bus, const char *method, GVariant *args, const char *reply_type)
{
  return g_dbus_connection_call_sync (
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method, args,
      G_VARIANT_TYPE (reply_type), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
}

} // namespace

TEST (Identity, RunningInstanceOwnsItsIdentifierOnTheSessionBus)
{
  Running r;
  ASSERT_NO_FATAL_FAILURE (start (r));

  GDBusConnection *bus = g_bus_get_sync (G_BUS_TYPE_SESSION, nullptr, nullptr);
  ASSERT_NE (bus, nullptr);
  GVariant *reply
      = ask_bus (bus, "GetConnectionUnixProcessID", g_variant_new ("(s)", app_id), "(u)");
  ASSERT_NE (reply, nullptr) << app_id << " has no owner on the session bus";
  guint32 owner_pid = 0;
  g_variant_get (reply, "(u)", &owner_pid);
  g_variant_unref (reply);
  EXPECT_EQ (pid_t (owner_pid), r.process.pid);

  // The application object answers on the path made from the identifier.
  reply = g_dbus_connection_call_sync (bus, app_id, "/io/github/huevane/Huevane",
                                       "org.freedesktop.DBus.Introspectable", "Introspect", nullptr,
                                       G_VARIANT_TYPE ("(s)"), G_DBUS_CALL_FLAGS_NONE, 5000,
                                       nullptr, nullptr);
  ASSERT_NE (reply, nullptr);
  const gchar *xml = nullptr;
  g_variant_get (reply, "(&s)", &xml);
  EXPECT_NE (std::string (xml).find ("org.gtk.Application"), std::string::npos) << xml;
  g_variant_unref (reply);
  g_object_unref (bus);

  r.process.kill_now ();
  // Once the instance is gone, the name is free again.
  bus = g_bus_get_sync (G_BUS_TYPE_SESSION, nullptr, nullptr);
  EXPECT_TRUE (desk::wait_until ([bus] {
    GVariant *has = ask_bus (bus, "NameHasOwner", g_variant_new ("(s)", app_id), "(b)");
    gboolean owned = TRUE;
    if (has)
      {
        g_variant_get (has, "(b)", &owned);
        g_variant_unref (has);
      }
    return !owned;
  }));
  g_object_unref (bus);
}

TEST (SingleInstance, SecondStartShowsTheIconifiedWindowAgain)
{
  Running first;
  ASSERT_NO_FATAL_FAILURE (start (first));

  desk::iconify (first.xid ());
  ASSERT_TRUE (desk::wait_until ([&] { return desk::wm_state (first.xid ()) == 3; }))
      << "the window manager did not iconify the window";
  ASSERT_FALSE (desk::is_viewable (first.xid ()));

  ASSERT_NO_FATAL_FAILURE (start_second_and_expect_hand_over (first));
  EXPECT_TRUE (desk::wait_until ([&] {
    return desk::wm_state (first.xid ()) == 1 && desk::is_viewable (first.xid ())
           && !has_state (first.xid (), "_NET_WM_STATE_HIDDEN");
  })) << "the window stayed iconified";
  EXPECT_TRUE (desk::wait_until ([&] { return first.now () && first.now ()->active; }))
      << "the window did not become the active one";
  expect_one_window (first);
}

TEST (SingleInstance, SecondStartRaisesTheWindowAboveOneThatCoversIt)
{
  Running first;
  ASSERT_NO_FATAL_FAILURE (start (first));

  // Huevane keeps itself above normal windows, so only another keep-above window covers it.
  const Rgb cover_colour{ 201, 31, 97 };
  desk::Rect r = first.window.frame;
  desktop::ColourWindow cover ({ r.x - 20, r.y - 20, r.width + 40, r.height + 40 }, cover_colour,
                               { .keep_above = true });
  auto covered = [&] {
    desk::Image shot = desktop::capture (first.window.client);
    return std::all_of (shot.pixels.begin (), shot.pixels.end (),
                        [&] (const Rgb &p) { return p == cover_colour; });
  };
  ASSERT_TRUE (desk::wait_until ([&] {
    return stacking_index (cover.managed) > stacking_index (first.window) && covered ();
  })) << "the cover did not come over the window";

  ASSERT_NO_FATAL_FAILURE (start_second_and_expect_hand_over (first));
  EXPECT_TRUE (desk::wait_until ([&] {
    if (stacking_index (first.window) < stacking_index (cover.managed))
      return false;
    // None of the cover shows through the window's contents any more.
    desk::Image shot = desktop::capture (first.window.client);
    return std::none_of (shot.pixels.begin (), shot.pixels.end (),
                         [&] (const Rgb &p) { return p == cover_colour; });
  })) << "the window stayed under the cover";
  expect_one_window (first);
}
