// One way to act on a real desktop from outside, as a person at the desk would, whichever
// desktop the test runs on: the plain X server with openbox (scripts/with-desktop.sh,
// xserver.cpp), sway (scripts/with-wayland.sh, wayland.cpp), GNOME Shell
// (scripts/with-gnome.sh, gnome_shell.cpp) or KWin (scripts/with-kwin.sh, kwin.cpp). A test
// links the support library of its desktop, and that library gives these functions.
#pragma once

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "accessible.h"
#include "processes.h"
#include "screen.h"

namespace desktop
{

// The desktop's name, for messages: "openbox", "sway", "GNOME Shell", "KWin".
const char *name ();

// Why this desktop cannot be driven here ("" when it can): what its script said when it could
// not start one on this machine, or what the running one lacks.
std::string unavailable ();
// What the desktop's script said when it could not start one here ("" when it did).
std::string unavailable_from_script ();

// How long a window, a picker or an answer of the desktop may take on a loaded machine.
constexpr int deadline_ms = 20000;

// A window as the desktop manages it, on Wayland or through Xwayland.
struct Window
{
  std::string id; // the desktop's own id, stable while the window lives
  pid_t pid = -1;
  std::string title;
  std::string app_id; // a Wayland app_id, the GTK application id or the desktop entry matched
  bool x11 = false;   // shown through Xwayland
  bool keep_above = false;
  bool active = false;
  int stacking = -1; // place in the stacking order, higher is above; -1 where not known
  desk::Rect frame;  // the window with the decorations the desktop draws, no shadow
  desk::Rect client; // the area the toolkit counts window coordinates from
};

// Every window the desktop manages, and one by its id or of a process; none if there is none.
std::vector<Window> windows ();
std::optional<Window> window (const std::string &id);
std::optional<Window> window_of (pid_t pid);
// Waits until the process has a window that the desktop shows with a size.
std::optional<Window> wait_for_window (pid_t pid, int timeout_ms = deadline_ms);

// Requests to the desktop, as a user's drag, a click on its task bar or the close button
// would make them. move_window puts the frame's top left at (x, y).
void move_window (const Window &w, int x, int y);
void activate (const Window &w);
void close_window (const Window &w);

// A control's rectangle on the screen, in the window `w` that holds it.
desk::Rect on_screen (const Window &w, const desk::Accessible &control);

// Input on the desktop's seat: absolute pointer moves, buttons 1 (primary) to 3, and keys by
// their X keysym names ("Escape", "space", "Return", "Tab", "Left", "a"), with modifiers held
// ("Shift_L", "Control_L", "Alt_L"): key ("F4", { "Alt_L" }). Each returns once the desktop
// has taken it, which may reach the window with the focus later; key returns how many key
// events it sent (presses and releases).
void move_pointer (int x, int y);
void press_button (int button);
void release_button (int button);
int key (const std::string &name, std::initializer_list<const char *> held = {});
// Each character of an ASCII text as its key (with Shift_L where a US keyboard needs it);
// returns the key events sent, as key does.
int type_text (const std::string &text);
// A press and a release of a button where the pointer is, at once.
void click_button (int button = 1);
// A press and a release of button 1 at (x, y), held for hold_ms as a person holds a click;
// and the same at the middle of a control.
void click_at (int x, int y, int hold_ms = 60);
void click (const Window &w, const desk::Accessible &control, int hold_ms = 60);

// The screen as the desktop composes it, without the pointer; an empty image if it could not
// be taken. square_at is the 6 x 6 square around a point.
desk::Image capture (desk::Rect area);
std::vector<Rgb> square_at (int x, int y);
std::optional<Rgb> pixel_at (int x, int y);

// The clipboard as another program on the desktop sees it: a window of the test's own
// (HUEVANE_PASTE_WINDOW), through the desktop's Xwayland (x11) or a Wayland one, shown and
// given the focus as a person clicks into a program before pasting. paste_in_window returns
// the first text it pastes, or none if it found none within the time. copy_in_window puts the
// text on the clipboard from such a window and returns once it has; the window, kept by p,
// serves it until p ends.
std::optional<std::string> paste_in_window (bool x11, int timeout_ms = deadline_ms);
bool copy_in_window (desk::Process &p, bool x11, const std::string &text);

// True while the desktop's own colour picker, the one its portal shows, is up and takes the
// input that comes next. The plain X server has none: the program reads its screen itself.
bool picker_up ();

// The text of the tooltip that the process shows now, read off the screen; none while it shows
// none. Its tooltip window is found in the X window tree (a mapped window of the process's
// typed _NET_WM_WINDOW_TYPE_TOOLTIP), whose pixels, as the desktop shows them, are read with
// OCR (tesseract): GTK 3 keeps tooltip windows out of the accessibility tree. On the X server
// and for X11 windows through a Wayland desktop's Xwayland; a native Wayland window's tooltips
// are in no tree another client can read, so there it is none.
std::optional<std::string> tooltip_text (pid_t pid);
// Where that tooltip window is on the screen; none while the process shows none.
std::optional<desk::Rect> tooltip_area (pid_t pid);

// A window of one colour of the test's own, an X11 one (through the desktop's Xwayland on a
// Wayland desktop), titled so that it is found, managed by the desktop like any other, and
// destroyed with the object. Its frame's top left is put at where's, its client is where's
// size. Once constructed, the desktop shows it and, unless `covered`, the bottom right corner
// of `where` shows its colour, or one a step off in a channel as GNOME Shell's compositing
// may round it (`shown`).
struct ColourWindow
{
  struct Options
  {
    bool keep_above = false; // asks the desktop to keep it above others (_NET_WM_STATE_ABOVE)
    bool covered = false;    // the test puts it under another window: its colour is not awaited
  };
  std::string title;
  Window managed; // as the desktop manages it, once placed
  desk::Rect where;
  Rgb colour;
  Rgb shown{ -1, -1, -1 }; // the colour on the screen; `colour` where it was not awaited

  ColourWindow (desk::Rect where, Rgb colour) : ColourWindow (where, colour, Options ()) {}
  ColourWindow (desk::Rect where, Rgb colour, Options options);
  ~ColourWindow ();
  ColourWindow (const ColourWindow &) = delete;
  ColourWindow &operator= (const ColourWindow &) = delete;

  // The middle of its client, which its colour fills.
  int
  x () const
  {
    return managed.client.x + managed.client.width / 2;
  }
  int
  y () const
  {
    return managed.client.y + managed.client.height / 2;
  }
  // True if the screen shows its colour all over the square around the point.
  bool shows_at (int px, int py) const;

private:
  std::unique_ptr<desk::PixelWindow> window_;
};

} // namespace desktop

// Skips the test, saying why, when `why` is not empty: the one way a test on a desktop skips.
#define DESKTOP_SKIP_IF(why)                                                                       \
  if (const std::string desktop_skip_why_ = (why); !desktop_skip_why_.empty ())                    \
  GTEST_SKIP () << desktop_skip_why_

// Skips the test where its desktop cannot be driven here.
#define SKIP_WITHOUT_DESKTOP()                                                                     \
  DESKTOP_SKIP_IF (desktop::unavailable ().empty ()                                                \
                       ? std::string ()                                                            \
                       : std::string ("no ") + desktop::name ()                                    \
                             + " desktop here: " + desktop::unavailable ())
