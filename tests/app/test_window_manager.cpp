// The window as the window manager sees it, and closing it the ways a user does.
#include <algorithm>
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

bool
has (const std::vector<std::string> &names, const std::string &name)
{
  return std::find (names.begin (), names.end (), name) != names.end ();
}

// The program started in a HOME of its own, its window managed and shown.
class Started : public testing::Test
{
protected:
  void
  SetUp () override
  {
    desk::spawn_huevane (p, home.path);
    std::optional<desktop::Window> shown = desktop::wait_for_window (p.pid);
    ASSERT_TRUE (shown) << "the program never showed its window";
    window = *shown;
    w = xserver::xid (window);
  }

  desk::TempDir home;
  desk::Process p;
  desktop::Window window;
  Xid w = 0; // its X window, whose properties the window manager reads
};

} // namespace

using WindowManager = Started;

TEST_F (WindowManager, SeesKeepAboveTitleAndDecorationsOnTheManagedWindow)
{
  EXPECT_EQ (desk::net_wm_name (w), "Huevane");
  EXPECT_EQ (desk::wm_name (w), "Huevane");
  std::vector<std::string> state = desk::net_wm_state (w);
  EXPECT_TRUE (has (state, "_NET_WM_STATE_ABOVE"));
  EXPECT_FALSE (has (state, "_NET_WM_STATE_SKIP_TASKBAR"));

  // Decorated: the window manager has put a frame with a title bar around it.
  const desk::Rect client = window.client, frame = window.frame;
  EXPECT_LT (frame.y, client.y);
  EXPECT_GE (frame.width, client.width);
  EXPECT_TRUE (window.keep_above);

  // Keep-above holds against a normal window mapped later right over it.
  desktop::ColourWindow normal (frame, { 9, 150, 60 }, { .covered = true });
  std::optional<desktop::Window> huevane = desktop::window (window.id),
                                 other = desktop::window (normal.managed.id);
  ASSERT_TRUE (huevane && huevane->stacking >= 0) << "the window manager does not stack the window";
  ASSERT_TRUE (other && other->stacking >= 0);
  // The keep-above window is stacked above the normal one.
  EXPECT_GT (huevane->stacking, other->stacking);
}

// How the window is closed, as a user would close it.
struct Closing
{
  const char *name;
  void (*close) (const desktop::Window &window);
};

class ClosingTheWindow : public Started, public testing::WithParamInterface<Closing>
{
};

TEST_P (ClosingTheWindow, EndsTheProcessWithStatusZero)
{
  GetParam ().close (window);
  ASSERT_TRUE (p.wait_exit ()) << "the process did not end";
  EXPECT_TRUE (p.exited_with (0)) << "wait status " << p.status;
  EXPECT_EQ (p.stdout_text (), "");
  EXPECT_EQ (p.stderr_text (), "");
}

// The window manager binds Alt+F4 to closing the active window.
void
alt_f4_on_the_active_window (const desktop::Window &w)
{
  ASSERT_TRUE (desk::wait_until ([&w] {
    std::optional<desktop::Window> now = desktop::window (w.id);
    return now && now->active;
  }));
  desktop::key ("F4", { "Alt_L" });
}

INSTANTIATE_TEST_SUITE_P (
    AsAUserDoes, ClosingTheWindow,
    testing::Values (Closing{ "AltF4OnTheActiveWindow", alt_f4_on_the_active_window },
                     Closing{ "CloseRequestFromTheTitleBar", desktop::close_window }),
    [] (const testing::TestParamInfo<Closing> &info) { return std::string (info.param.name); });
