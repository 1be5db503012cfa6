// One run of the real program on a real desktop, for the pick tests of every desktop.
#include "pick_session.h"

#include <glib.h>
#include <gtest/gtest.h>

#include "oracles.h"
#include "waiting.h"

namespace pick
{

const char *const idle_name = "Sample colour";
const char *const sampling_label = "Sampling...";
const char *const app_id = "io.github.huevane.Huevane";

std::string
palette_with (std::optional<Rgb> c, int n)
{
  if (!c)
    return desk::distinct_palette_text ();
  return desk::distinct_palette_text (n, desk::palette_line (*c));
}

std::string
shown (const std::vector<Rgb> &pixels)
{
  return pixels.empty () ? "nothing" : expected::rgb_readout (pixels[0]);
}

Session::~Session ()
{
  if (desktop::picker_up ())
    {
      desktop::key ("Escape");
      desk::wait_until ([] { return !desktop::picker_up (); });
    }
}

std::string
Session::palette_path () const
{
  return home / ".config/HuevaneColours";
}

void
Session::start (std::optional<std::pair<int, int>> place, int selected)
{
  // A picker that an earlier test left up is dismissed as a person would dismiss it.
  if (desktop::picker_up ())
    desktop::key ("Escape");
  ASSERT_TRUE (desk::wait_until ([] { return !desktop::picker_up (); }))
      << "a picker left from before stays up";
  // The pointer joins the seat before the program starts, so that the program sees its first
  // entry into the window.
  desktop::move_pointer (0, 0);
  g_mkdir_with_parents ((home / ".config").c_str (), 0755);
  desk::write_file (palette_path (), desk::distinct_palette_text ());
  desk::spawn_huevane (program, home.path, {}, { { "NO_AT_BRIDGE", "", true } });
  std::optional<desktop::Window> w = desktop::wait_for_window (program.pid);
  ASSERT_TRUE (w) << "the program's window never showed";
  // The desktop finds the program's launcher and icon by this name, on either backend.
  EXPECT_EQ (w->app_id, app_id);
  if (place)
    {
      desktop::move_window (*w, place->first, place->second);
      const std::string id = w->id;
      ASSERT_TRUE (desk::wait_until ([&] {
        w = desktop::window (id);
        return w && w->frame.x == place->first && w->frame.y == place->second;
      })) << desktop::name ()
          << " did not move the window where the test put it";
    }
  window = *w;
  rgb = desk::find_accessible (program.pid, "text", "RGB value");
  hex = desk::find_accessible (program.pid, "text", "Hex value");
  eyedropper = desk::find_accessible (program.pid, "push button", idle_name);
  preview = desk::find_accessible (program.pid, "drawing area", "Colour preview");
  ASSERT_TRUE (rgb && hex && eyedropper && preview) << "the program's controls never showed";
  if (selected > 0)
    {
      ASSERT_NO_FATAL_FAILURE (select (selected));
    }
}

desk::Accessible
Session::swatch (int n) const
{
  return desk::find_accessible (program.pid, "radio button", "Swatch " + std::to_string (n));
}

void
Session::select (int n)
{
  desk::Accessible s = swatch (n);
  ASSERT_TRUE (s);
  const std::string wanted = expected::rgb_readout (desk::distinct_palette_colour (n));
  auto selected = [&] { return rgb.text () == wanted; };
  for (int tries = 0; tries < 3 && !selected (); tries++)
    {
      // Its first place may be one it had before the desktop placed it.
      if (std::optional<desktop::Window> now = desktop::window (window.id))
        window = *now;
      click (s);
      desk::wait_until (selected, 3000);
    }
  ASSERT_TRUE (selected ()) << "the click on swatch " << n
                            << " did not make its colour current: " << rgb.text ();
}

desk::Rect
Session::on_screen (const desk::Accessible &c) const
{
  return desktop::on_screen (window, c);
}

void
Session::move_to (const desk::Accessible &c) const
{
  desk::Rect r = on_screen (c);
  desktop::move_pointer (r.x + r.width / 2, r.y + r.height / 2);
}

void
Session::click (const desk::Accessible &c, int hold_ms) const
{
  desk::Rect r = on_screen (c);
  desktop::click_at (r.x + r.width / 2, r.y + r.height / 2, hold_ms);
}

void
Session::rest_pointer () const
{
  move_to (preview);
}

std::vector<Rgb>
Session::swatch_pixels (int n) const
{
  rest_pointer ();
  desk::Rect r = on_screen (swatch (n));
  return desktop::square_at (r.x + r.width / 2, r.y + r.height / 2);
}

void
Session::expect_shown_and_kept (Rgb colour, const std::string &file, int n)
{
  EXPECT_TRUE (desk::wait_until ([&] { return eyedropper.name () == idle_name; }))
      << "the eyedropper still reads " << eyedropper.name ();
  EXPECT_TRUE (desk::wait_until ([&] { return rgb.text () == expected::rgb_readout (colour); }))
      << "the readout shows " << rgb.text () << ", not " << expected::rgb_readout (colour);
  EXPECT_EQ (hex.text (), expected::hex_readout (colour));
  std::vector<Rgb> pixels;
  EXPECT_TRUE (desk::wait_until ([&] {
    pixels = swatch_pixels (n);
    return pixels == std::vector<Rgb> (36, colour);
  })) << "swatch "
      << n << " shows " << shown (pixels) << ", not " << expected::rgb_readout (colour);
  EXPECT_TRUE (desk::wait_until ([&] { return desk::read_file (palette_path ()) == file; }))
      << desk::read_file (palette_path ());
  EXPECT_EQ (program.stdout_text () + program.stderr_text (), "") << "the program printed";
}

std::string
Session::what_it_shows ()
{
  if (program.exited ())
    return "the program ended, printing: " + program.stderr_text ();
  return "the eyedropper reads \"" + eyedropper.name () + "\", the readout " + rgb.text ()
         + "; the program printed: " + program.stdout_text () + program.stderr_text ();
}

namespace
{

// Every pick test skips, saying why, where its desktop cannot run here.
class Desktop : public ::testing::Environment
{
  void
  SetUp () override
  {
    SKIP_WITHOUT_DESKTOP ();
  }
};

::testing::Environment *const desktop_environment
    = ::testing::AddGlobalTestEnvironment (new Desktop);

} // namespace

} // namespace pick
