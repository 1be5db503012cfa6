// One run of the real program on a real desktop, for the pick tests of every desktop
// (test_wayland_pick.cpp, test_kwin_pick.cpp, test_gnome_pick.cpp) and the clipboard test on
// them (tests/editor/test_desktop_clipboard.cpp): a HOME of its own with the
// distinct palette, the window as the desktop shows it, the controls a pick test reads, and
// what the user sees and keeps once a pick has ended. Compiled into each test with the driver
// of its desktop (desktop.h).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "accessible.h"
#include "desktop.h"
#include "files.h"
#include "processes.h"

namespace pick
{

// The eyedropper's accessible name while no pick is under way; during one it is its label.
extern const char *const idle_name;
extern const char *const sampling_label; // the eyedropper while a pick is under way
extern const char *const app_id;

// The palette file with swatch n holding the colour (none: the file as it was written).
std::string palette_with (std::optional<Rgb> c, int n = 5);

// A readout of the first of the pixels, for failure messages.
std::string shown (const std::vector<Rgb> &pixels);

struct Session
{
  desk::TempDir home;
  desk::Process program;
  desktop::Window window;
  desk::Accessible rgb, hex, eyedropper;
  desk::Accessible preview; // the colour preview, where the pointer rests (rest_pointer)

  Session () = default;
  Session (const Session &) = delete;
  Session &operator= (const Session &) = delete;
  // A picker left up would hold every input of the tests after this one.
  ~Session ();

  std::string palette_path () const;

  // Starts the program with the distinct palette, its window's frame put at `place` when
  // one is given, and swatch `selected` made current with a click (none when 0).
  void start (std::optional<std::pair<int, int>> place = std::nullopt, int selected = 5);

  desk::Accessible swatch (int n) const;
  // A click on swatch n, made again where the desktop shows the window now if the program
  // was not ready for it (seen under Xwayland on a loaded machine); the test fails if it never
  // made the swatch's colour current.
  void select (int n);

  desk::Rect on_screen (const desk::Accessible &c) const;
  void move_to (const desk::Accessible &c) const;
  void click (const desk::Accessible &c, int hold_ms = 60) const;

  // Puts the pointer on the middle of the colour preview: in the window, so that a tooltip
  // left up elsewhere in it ends, and on nothing that has a tooltip or that the session reads,
  // so that no tooltip comes over the swatches.
  void rest_pointer () const;

  // The middle of swatch n on the screen, inside its selection ring, read with the pointer
  // resting (rest_pointer).
  std::vector<Rgb> swatch_pixels (int n = 5) const;

  // Everything the user sees and keeps once a pick has ended with this colour current in
  // swatch n and this palette file: the readouts, the eyedropper idle, the swatch on the
  // screen, the file, and nothing printed.
  void expect_shown_and_kept (Rgb colour, const std::string &file, int n = 5);

  // What the program shows and printed, for a failure's message.
  std::string what_it_shows ();
};

} // namespace pick
