// Which of the toolkit's backends the real program runs on, on a Wayland desktop with its
// Xwayland: X11 where an X display is there (keep-above reaches the window manager only
// there), the user's GDK_BACKEND where one is set, Wayland where there is no X display.
#include <glib.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "desktop.h"
#include "files.h"
#include "processes.h"

TEST (BackendChoice, X11UnderXwaylandUnlessTheUserChoosesOrThereIsNoXDisplay)
{
  SKIP_WITHOUT_DESKTOP ();
  struct Case
  {
    const char *what;
    std::vector<desk::EnvChange> env;
    bool on_x11;
  };
  const Case cases[] = {
    { "an X display and no choice of the user's", { { "GDK_BACKEND", "", true } }, true },
    { "GDK_BACKEND=wayland", { { "GDK_BACKEND", "wayland" } }, false },
    { "GDK_BACKEND=x11", { { "GDK_BACKEND", "x11" } }, true },
    { "no X display", { { "GDK_BACKEND", "", true }, { "DISPLAY", "", true } }, false },
  };
  ASSERT_NE (g_getenv ("DISPLAY"), nullptr) << "the desktop has no Xwayland";
  for (const Case &c : cases)
    {
      SCOPED_TRACE (c.what);
      desk::TempDir home;
      desk::Process program;
      desk::spawn_huevane (program, home.path, {}, c.env);
      std::optional<desktop::Window> w = desktop::wait_for_window (program.pid);
      ASSERT_TRUE (w) << "the program's window never showed";
      // The compositor tells which shell the window came through; either way the window
      // carries the program's name (an X11 window as its class, a Wayland one as its app_id).
      EXPECT_EQ (w->x11, c.on_x11);
      EXPECT_EQ (w->app_id, "io.github.huevane.Huevane");
      desktop::close_window (*w);
      ASSERT_TRUE (program.wait_exit ());
      EXPECT_TRUE (program.exited_with (0));
      EXPECT_EQ (program.stdout_text () + program.stderr_text (), "");
    }
}
