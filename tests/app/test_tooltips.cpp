// The tooltips of the program's buttons, as a person with a mouse meets them: resting the pointer
// on a button shows its own text beside it, and moving away takes it down. The text is read off
// the screen (desktop::tooltip_text).
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "accessible.h"
#include "desktop.h"
#include "files.h"
#include "processes.h"
#include "waiting.h"

namespace
{

struct Case
{
  const char *role;
  const char *name; // the control's accessible name
  const char *tooltip;
};

const Case cases[] = {
  { "push button", "Copy RGB value", "Copy RGB value" },
  { "push button", "Copy hex value", "Copy hex value" },
  { "push button", "Sample colour", "Hold to continuously sample colour from screen" },
};

} // namespace

TEST (Tooltips, EachButtonShowsItsOwnOnHoverAndNoneOnceThePointerLeaves)
{
  desk::TempDir home;
  desk::Process program;
  // The pointer rests outside the window while it opens.
  desktop::move_pointer (0, 0);
  // The accessibility bridge is what lets the test find the controls by name.
  desk::spawn_huevane (program, home.path, {}, { { "NO_AT_BRIDGE", "", true } });
  std::optional<desktop::Window> window = desktop::wait_for_window (program.pid);
  ASSERT_TRUE (window) << "the program never showed its window";
  ASSERT_GT (window->frame.x, 10) << "no room left of the window for the pointer to rest";
  const int away_x = window->frame.x / 2, away_y = window->frame.y + window->frame.height / 2;

  for (const Case &c : cases)
    {
      SCOPED_TRACE (c.name);
      desk::Accessible control = desk::find_accessible (program.pid, c.role, c.name);
      ASSERT_TRUE (control);
      EXPECT_EQ (desktop::tooltip_text (program.pid), std::nullopt)
          << "a tooltip shows before the pointer is on the button";
      const desk::Rect r = desktop::on_screen (*window, control);
      desktop::move_pointer (r.x + r.width / 2, r.y + r.height / 2);
      std::optional<std::string> text;
      EXPECT_TRUE (desk::wait_until (
          [&] { return (text = desktop::tooltip_text (program.pid)) == c.tooltip; }, 10000))
          << "the tooltip reads \"" << text.value_or ("(none shown)") << "\"";

      desktop::move_pointer (away_x, away_y);
      EXPECT_TRUE (desk::wait_until ([&] { return !desktop::tooltip_area (program.pid); }))
          << "the tooltip stayed up with the pointer outside the window";
    }
  EXPECT_EQ (program.stdout_text () + program.stderr_text (), "");
}
