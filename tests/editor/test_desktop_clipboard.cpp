// A copied readout outlives the program's window on a real desktop: KWin with Klipper as KDE
// Plasma's Wayland session runs it, and GNOME Shell; with the backend the program chooses (X11
// through Xwayland) and with GDK_BACKEND=wayland. Copied with a real click, pasted by windows of
// the test's own, an X11 one and a Wayland one, as other programs paste.
#include <glib.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "clipboard.h"
#include "desktop.h"
#include "oracles.h"
#include "pick_session.h"
#include "waiting.h"

namespace
{

const std::pair<int, int> window_place{ 40, 60 };
const int chosen_swatch = 3;
const std::string chosen_hex
    = expected::hex_readout (desk::distinct_palette_colour (chosen_swatch));

bool
wayland_forced ()
{
  return g_strcmp0 (g_getenv ("GDK_BACKEND"), "wayland") == 0;
}

// Where the desktop itself keeps an X11 program's text once its owner has gone: mutter does,
// KWin does not, and Klipper keeps only a native Wayland program's copy.
bool
desktop_keeps_the_text ()
{
  return std::string (desktop::name ()) != "KWin" || wayland_forced ();
}

std::string
pasted (const std::optional<std::string> &text)
{
  return text ? "\"" + *text + "\"" : "nothing";
}

// Windows of the test's own paste the text, as other programs would: an X11 one, a Wayland one.
void
expect_pasted_in (const std::string &wanted, const std::vector<bool> &x11_windows = { true, false })
{
  for (bool x11 : x11_windows)
    {
      SCOPED_TRACE (x11 ? "pasted in an X11 window" : "pasted in a Wayland window");
      std::optional<std::string> text = desktop::paste_in_window (x11);
      EXPECT_EQ (text, wanted) << "pasted " << pasted (text);
    }
}

// The program with swatch 3 current, its hexadecimal readout copied with a click on its button.
struct Session : pick::Session
{
  void
  start_and_copy ()
  {
    ASSERT_NO_FATAL_FAILURE (start (window_place, chosen_swatch));
    if (wayland_forced ())
      {
        ASSERT_FALSE (window.x11) << "GDK_BACKEND=wayland, yet the window is an X11 one";
      }
    ASSERT_EQ (hex.text (), chosen_hex);
    desk::Accessible copy = desk::find_accessible (program.pid, "push button", "Copy hex value");
    ASSERT_TRUE (copy);
    click (copy);
    // What another program pastes while this one runs, its window open.
    std::optional<std::string> text = desktop::paste_in_window (true);
    ASSERT_EQ (text, chosen_hex) << "pasted " << pasted (text) << " while the window was open";
  }

  // Closes the window as its close button does; true once the desktop shows it no more.
  bool
  close ()
  {
    if (std::optional<desktop::Window> now = desktop::window (window.id))
      window = *now;
    desktop::close_window (window);
    return desk::wait_until ([&] { return !desktop::window (window.id); }, desktop::deadline_ms,
                             "the window's closing");
  }
};

} // namespace

TEST (DesktopClipboard, CopiedTextOutlivesTheWindowForX11AndWaylandPrograms)
{
  Session s;
  ASSERT_NO_FATAL_FAILURE (s.start_and_copy ());
  ASSERT_TRUE (s.close ());
  if (desktop_keeps_the_text ())
    {
      // The desktop keeps the text: the program goes with its window, as it always did.
      EXPECT_TRUE (s.program.wait_exit (desktop::deadline_ms))
          << "the program still runs after its window closed";
    }
  expect_pasted_in (chosen_hex);
  EXPECT_EQ (s.program.stderr_text (), "") << "the program printed";
}

// An X11 clipboard manager (one of the test's own) takes the text at the copy, through
// Xwayland, and the program then ends with its window on every desktop.
TEST (DesktopClipboard, WithAClipboardManagerOnTheXServerTheProgramEndsWithItsWindow)
{
  desk::Process manager;
  ASSERT_TRUE (desk::start_clipboard_manager (manager));
  Session s;
  ASSERT_NO_FATAL_FAILURE (s.start_and_copy ());
  if (!wayland_forced ())
    {
      EXPECT_TRUE (desk::wait_until ([&] {
        return manager.stdout_text () == "took " + chosen_hex + "\n";
      })) << "the manager was handed: "
          << manager.stdout_text ();
    }
  ASSERT_TRUE (s.close ());
  EXPECT_TRUE (s.program.wait_exit (desktop::deadline_ms))
      << "the program still runs after its window closed";
  expect_pasted_in (chosen_hex);
}

// A clipboard manager that comes on the X server while the program serves its clipboard is
// handed the text as at a copy, and the program ends.
TEST (DesktopClipboard, AClipboardManagerThatComesAfterTheCloseTakesTheText)
{
  Session s;
  ASSERT_NO_FATAL_FAILURE (s.start_and_copy ());
  ASSERT_TRUE (s.close ());
  desk::Process manager;
  ASSERT_TRUE (desk::start_clipboard_manager (manager));
  EXPECT_TRUE (s.program.wait_exit (desktop::deadline_ms))
      << "the program still runs with a clipboard manager there";
  if (!desktop_keeps_the_text ())
    {
      EXPECT_EQ (manager.stdout_text (), "took " + chosen_hex + "\n");
    }
  // KWin passes an X11 client's taking of the clipboard on to Wayland clients only when it
  // comes while an X11 window has the focus, which the manager's, with no window shown, does
  // not: on KWin the manager's text pastes in X11 windows alone.
  std::vector<bool> paste_windows = { true };
  if (desktop_keeps_the_text ())
    paste_windows.push_back (false);
  expect_pasted_in (chosen_hex, paste_windows);
}

// Whatever keeps the text, nothing of the program is left once another program has copied.
TEST (DesktopClipboard, TheProgramEndsOnceAnotherProgramCopies)
{
  Session s;
  ASSERT_NO_FATAL_FAILURE (s.start_and_copy ());
  ASSERT_TRUE (s.close ());
  desk::Process other;
  ASSERT_TRUE (desktop::copy_in_window (other, true, "copied elsewhere"));
  EXPECT_TRUE (s.program.wait_exit (desktop::deadline_ms))
      << "the program still runs after another program took the clipboard; it printed: "
      << s.program.stderr_text ();
  EXPECT_TRUE (s.program.exited_with (0));
  std::optional<std::string> text = desktop::paste_in_window (false);
  EXPECT_EQ (text, "copied elsewhere") << "pasted " << pasted (text);
}

// A start after the window has closed shows a window at once, whose controls work, whether the
// program was still serving its clipboard (the start then reaches it) or had ended.
TEST (DesktopClipboard, AStartAfterTheWindowClosedShowsAWorkingWindow)
{
  Session s;
  ASSERT_NO_FATAL_FAILURE (s.start_and_copy ());
  ASSERT_TRUE (s.close ());
  desk::Process again;
  desk::spawn_huevane (again, s.home.path, {}, { { "NO_AT_BRIDGE", "", true } });
  std::optional<desktop::Window> w;
  ASSERT_TRUE (desk::wait_until (
      [&] {
        for (pid_t pid : { s.program.pid, again.pid })
          if (pid > 0 && (w = desktop::window_of (pid)) && w->frame.width > 0)
            return true;
        return false;
      },
      desktop::deadline_ms, "a window after the second start"));
  if (!desktop_keeps_the_text ())
    {
      EXPECT_EQ (w->pid, s.program.pid) << "the start did not reach the program that still ran";
      EXPECT_TRUE (again.wait_exit ()) << "the second start stays";
    }
  const pid_t owner = w->pid;
  desk::Accessible rgb = desk::find_accessible (owner, "text", "RGB value");
  desk::Accessible copy = desk::find_accessible (owner, "push button", "Copy RGB value");
  desk::Accessible swatch = desk::find_accessible (owner, "radio button", "Swatch 7");
  ASSERT_TRUE (rgb && copy && swatch) << "the new window's controls never showed";
  EXPECT_EQ (rgb.text (), "128,128,128") << "the new window does not start as the first did";
  const std::string wanted = expected::rgb_readout (desk::distinct_palette_colour (7));
  // The window's first place may be one it had before the desktop placed it: the click waits
  // until the desktop has made it the active window and the swatch has its size, and through
  // Xwayland until the toolkit's place of the swatch on the screen is where the desktop shows it.
  ASSERT_TRUE (desk::wait_until (
      [&] {
        std::optional<desktop::Window> now = desktop::window (w->id);
        if (!now || !now->active || swatch.extents_in_window ().width <= 0)
          return false;
        w = now;
        desk::Rect shown = desktop::on_screen (*w, swatch), known = swatch.extents ();
        return !w->x11 || (shown.x == known.x && shown.y == known.y);
      },
      desktop::deadline_ms, "the new window placed"));
  desktop::click (*w, swatch);
  ASSERT_TRUE (desk::wait_until ([&] { return rgb.text () == wanted; }))
      << "a click on swatch 7 in the new window did nothing: " << rgb.text ();
  desktop::click (*w, copy);
  std::optional<std::string> text = desktop::paste_in_window (true);
  EXPECT_EQ (text, wanted) << "pasted " << pasted (text);
}
