// The window as the window manager sees it, and closing it the ways a user does.
#include <algorithm>
#include <gtest/gtest.h>

#include "display.h"
#include "files.h"
#include "processes.h"
#include "screen.h"
#include "waiting.h"
#include "window_manager.h"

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
    w = desk::wait_for_managed_window (p.pid, "Huevane");
    ASSERT_NE (w, 0u);
  }

  desk::TempDir home;
  desk::Process p;
  Xid w = 0;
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
  desk::Rect client = desk::client_rect (w), frame = desk::frame_rect (w);
  EXPECT_LT (frame.y, client.y);
  EXPECT_GE (frame.width, client.width);

  // Keep-above holds against a normal window mapped later right over it.
  desk::ColourWindow normal ({ frame.x, frame.y, frame.width, frame.height }, { 9, 150, 60 },
                             false);
  ASSERT_TRUE (desk::wait_until ([&] {
    std::vector<Xid> order = desk::stacking_order ();
    return std::count (order.begin (), order.end (), normal.id) == 1;
  }));
  std::vector<Xid> order = desk::stacking_order ();
  auto huevane = std::find (order.begin (), order.end (), w);
  auto other = std::find (order.begin (), order.end (), normal.id);
  ASSERT_NE (huevane, order.end ()) << "the window manager does not stack the window";
  ASSERT_NE (other, order.end ());
  // Bottom first: the keep-above window comes later than the normal one.
  EXPECT_GT (huevane, other);
}

// How the window is closed, as a user would close it.
struct Closing
{
  const char *name;
  void (*close) (Xid window);
};

class ClosingTheWindow : public Started, public testing::WithParamInterface<Closing>
{
};

TEST_P (ClosingTheWindow, EndsTheProcessWithStatusZero)
{
  GetParam ().close (w);
  ASSERT_TRUE (p.wait_exit ()) << "the process did not end";
  EXPECT_TRUE (p.exited_with (0)) << "wait status " << p.status;
  EXPECT_EQ (p.stdout_text (), "");
  EXPECT_EQ (p.stderr_text (), "");
}

INSTANTIATE_TEST_SUITE_P (AsAUserDoes, ClosingTheWindow,
                          testing::Values (Closing{ "AltF4OnTheActiveWindow",
                                                    [] (Xid w) {
                                                      // The window manager binds Alt+F4 to closing
                                                      // the active window.
                                                      ASSERT_TRUE (desk::wait_until ([w] {
                                                        return desk::active_window () == w;
                                                      }));
                                                      desk::key ("F4", { "Alt_L" });
                                                    } },
                                           Closing{ "CloseRequestFromTheTitleBar",
                                                    [] (Xid w) { desk::request_close (w); } }),
                          [] (const testing::TestParamInfo<Closing> &info) {
                            return std::string (info.param.name);
                          });
