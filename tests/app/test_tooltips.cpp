// The tooltips of the program's buttons, as a person with a mouse meets them: resting the pointer
// on a button shows its own text beside it, and moving on to the colour preview, which has none,
// takes it down. The text is read off the screen (desktop::tooltip_text). On the X server, and
// through the Xwayland of KWin, GNOME Shell and sway (tests/sampler/meson.build).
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

TEST (Tooltips, EachButtonShowsItsOwnOnHoverAndNoneOnceThePointerMovesOff)
{
  SKIP_WITHOUT_DESKTOP ();
  desk::TempDir home;
  desk::Process program;
  // The pointer rests outside the window while it opens.
  desktop::move_pointer (0, 0);
  // The accessibility bridge is what lets the test find the controls by name.
  desk::spawn_huevane (program, home.path, {}, { { "NO_AT_BRIDGE", "", true } });
  std::optional<desktop::Window> window = desktop::wait_for_window (program.pid);
  ASSERT_TRUE (window) << "the program never showed its window";
  DESKTOP_SKIP_IF (window->x11 ? ""
                               : "a native Wayland window's tooltips are in no tree a test reads");
  // Xwayland tells an X11 window nothing of a pointer that leaves it for the screen's other
  // windows, so the pointer moves off a button onto a control of the same window.
  desk::Accessible preview = desk::find_accessible (program.pid, "drawing area", "Colour preview");
  ASSERT_TRUE (preview);
  // Where the desktop shows the window once its controls are there, past its first placing.
  if (std::optional<desktop::Window> now = desktop::window (window->id))
    window = now;
  const desk::Rect p = desktop::on_screen (*window, preview);
  const int off_x = p.x + p.width / 2, off_y = p.y + p.height / 2;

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

      desktop::move_pointer (off_x, off_y);
      EXPECT_TRUE (desk::wait_until ([&] { return !desktop::tooltip_area (program.pid); }))
          << "the tooltip stayed up with the pointer on the colour preview";
    }
  EXPECT_EQ (program.stdout_text () + program.stderr_text (), "");
}
