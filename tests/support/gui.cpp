// In-process test helpers: the real window, driven with real XTest input.
#include "gui.h"

#include <algorithm>
#include <functional>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

#include "accessible_text.h"
#include "app/state.h"
#include "app/window.h"
#include "display.h"
#include "editor/channels.h"
#include "files.h"
#include "palette/swatches.h"
#include "screen.h"
#include "waiting.h"

namespace gui
{

namespace
{

std::unique_ptr<desk::TempHome> temp_home;
Startup startup_state;

// What restore_startup brings back besides the Startup record.
struct Restored
{
  std::optional<std::string> palette; // the file's bytes; none when there was no file
  decltype (AppState::swatch_colours) swatch_colours;
  GtkWidget *focus;
  GtkAllocation window;
} startup_rest;

std::optional<std::string>
palette_bytes ()
{
  return desk::file_bytes (palette_path ());
}

GtkAllocation
window_allocation ()
{
  GtkAllocation a;
  gtk_widget_get_allocation (state.window, &a);
  return a;
}

// Key events the toolkit has taken from the X server and handled, for every window of this
// process. On a loaded machine XTest's keys were seen to reach the toolkit after settle's
// round trips on both connections had come back.
guint64 keys_handled = 0;

void
handle_event (GdkEvent *event, gpointer)
{
  gtk_main_do_event (event);
  if (event->type == GDK_KEY_PRESS || event->type == GDK_KEY_RELEASE)
    keys_handled++;
}

// Sends keys and waits until the toolkit has handled every one of them, so that what the test
// does next (moving the focus, reading a value) comes after them, as it would for a person.
void
send_keys (const std::function<int ()> &send)
{
  guint64 before = keys_handled;
  guint64 sent = guint64 (send ());
  desk::wait_until ([before, sent] { return keys_handled >= before + sent; }, 10000,
                    "the toolkit to handle the keys sent");
}

void
iterate_pending ()
{
  while (g_main_context_pending (nullptr))
    g_main_context_iteration (nullptr, FALSE);
}

} // namespace

const std::string &
home ()
{
  return temp_home->path;
}

std::string
palette_path ()
{
  return temp_home->palette ();
}

std::vector<std::string>
palette_lines ()
{
  return desk::lines_of (desk::read_file (palette_path ()));
}

void
settle ()
{
  // A round trip on both connections: what the server made of the helpers' input is then
  // in the toolkit's queue.
  desk::sync ();
  for (int i = 0; i < 3; i++)
    {
      gdk_display_sync (gdk_display_get_default ());
      iterate_pending ();
    }
}

GdkRectangle
screen_rect (GtkWidget *widget)
{
  GtkAllocation a;
  gtk_widget_get_allocation (widget, &a);
  int x = 0, y = 0;
  GtkWidget *toplevel = gtk_widget_get_toplevel (widget);
  gtk_widget_translate_coordinates (widget, toplevel, 0, 0, &x, &y);
  int ox = 0, oy = 0;
  gdk_window_get_origin (gtk_widget_get_window (toplevel), &ox, &oy);
  return { ox + x, oy + y, a.width, a.height };
}

void
move_to (GtkWidget *widget)
{
  GdkRectangle r = screen_rect (widget);
  desk::move_pointer (r.x + r.width / 2, r.y + r.height / 2);
  settle ();
}

void
click (GtkWidget *widget, int button)
{
  move_to (widget);
  desk::click_button (button);
  settle ();
}

void
focus (GtkWidget *entry)
{
  // A press near the last one soon after it would make a double or triple click, which
  // selects text and can leave the entry holding the keys: an entry that has the focus
  // already is not clicked again, and the clicks alternate between two spots far apart.
  static int clicks = 0;
  if (!gtk_widget_has_focus (entry))
    {
      GdkRectangle r = screen_rect (entry);
      int offset = (clicks++ % 2 ? 1 : -1) * (r.width / 4);
      desk::move_pointer (r.x + r.width / 2 + offset, r.y + r.height / 2);
      settle ();
      desk::click_button (1);
      settle ();
      desk::wait_until ([entry] { return gtk_widget_has_focus (entry); });
    }
  key ("End");
}

void
type (const std::string &text)
{
  for (char c : text)
    send_keys ([c] { return desk::type_text (std::string (1, c)); });
}

void
key (const std::string &keysym, std::initializer_list<const char *> modifiers)
{
  send_keys ([&] { return desk::key (keysym, modifiers); });
}

std::string
text_of (GtkWidget *entry)
{
  return gtk_entry_get_text (GTK_ENTRY (entry));
}

int
value_of (GtkWidget *slider)
{
  return static_cast<int> (gtk_range_get_value (GTK_RANGE (slider)));
}

Rgb
slider_values ()
{
  return { value_of (state.slider_r), value_of (state.slider_g), value_of (state.slider_b) };
}

Rgb
entry_values ()
{
  return { std::atoi (text_of (state.entry_r).c_str ()),
           std::atoi (text_of (state.entry_g).c_str ()),
           std::atoi (text_of (state.entry_b).c_str ()) };
}

std::string
entry_texts ()
{
  return text_of (state.entry_r) + "|" + text_of (state.entry_g) + "|" + text_of (state.entry_b);
}

const Startup &
startup ()
{
  return startup_state;
}

void
restore_startup ()
{
  // A hold or a press that a test left ends as a user ends it; the server ignores the
  // release of a button that is not down.
  for (int button : { 1, 2, 3 })
    desk::release_button (button);
  EXPECT_TRUE (desk::wait_until ([] { return !state.eyedropper_active; }))
      << "a hold would not end";
  // The screen's far corner, off the window: no swatch or button is hovered.
  GdkWindow *root = gdk_get_default_root_window ();
  int scale = gdk_window_get_scale_factor (root);
  desk::move_pointer (gdk_window_get_width (root) * scale - 1,
                      gdk_window_get_height (root) * scale - 1);

  if (palette_bytes () != startup_rest.palette)
    {
      if (startup_rest.palette)
        g_file_set_contents (palette_path ().c_str (), startup_rest.palette->data (),
                             gssize (startup_rest.palette->size ()), nullptr);
      else
        g_unlink (palette_path ().c_str ());
    }
  EXPECT_EQ (palette_bytes (), startup_rest.palette) << "the palette file";

  state.swatch_colours = startup_rest.swatch_colours;
  state.selected_swatch = startup_state.selected_swatch;
  update_all_swatches ();

  const Rgb &s = startup_state.sliders;
  set_sliders_from_colour (s.r, s.g, s.b);

  if (gtk_window_get_focus (GTK_WINDOW (state.window)) != startup_rest.focus)
    gtk_window_set_focus (GTK_WINDOW (state.window), startup_rest.focus);

  const GtkAllocation &w = startup_rest.window;
  GtkAllocation now = window_allocation ();
  if (now.width != w.width || now.height != w.height)
    {
      gtk_window_resize (GTK_WINDOW (state.window), w.width, w.height);
      EXPECT_TRUE (desk::wait_until (
          [&w] {
            GtkAllocation a = window_allocation ();
            return a.width == w.width && a.height == w.height;
          },
          5000))
          << "the window did not return to its start-up size";
    }
  settle ();

  EXPECT_EQ (slider_values (), startup_state.sliders);
  EXPECT_EQ (entry_texts (), startup_state.entries);
  EXPECT_EQ (text_of (state.rgb_output), startup_state.rgb_output);
  EXPECT_EQ (text_of (state.hex_output), startup_state.hex_output);
  EXPECT_EQ (gtk_window_get_focus (GTK_WINDOW (state.window)), startup_rest.focus);
}

} // namespace gui

namespace
{

int
accessibles_made ()
{
  std::vector<GtkWidget *> named = {
    state.slider_r,     state.slider_g,        state.slider_b,        state.entry_r,
    state.entry_g,      state.entry_b,         state.rgb_output,      state.hex_output,
    state.preview_area, state.rgb_copy_button, state.hex_copy_button, state.eyedropper_button
  };
  named.insert (named.end (), state.swatch_buttons.begin (), state.swatch_buttons.end ());
  return int (std::count_if (named.begin (), named.end (),
                             [] (GtkWidget *w) { return made_accessible (w) != nullptr; }));
}

// Builds the real window once for the whole test process, in a temporary HOME, and waits
// until the window manager has mapped it and given it the focus.
class WindowEnvironment : public ::testing::Environment
{
public:
  void
  SetUp () override
  {
    gui::temp_home = std::make_unique<desk::TempHome> ();
    if (const char *palette = g_getenv ("HUEVANE_TEST_PALETTE"))
      {
        std::optional<std::string> bytes = desk::file_bytes (palette);
        ASSERT_TRUE (bytes) << "cannot read " << palette;
        g_mkdir_with_parents (gui::temp_home->config ().c_str (), 0755);
        desk::write_file (gui::palette_path (), *bytes);
      }

    app = gtk_application_new ("io.github.huevane.HuevaneTest", G_APPLICATION_NON_UNIQUE);
    g_application_register (G_APPLICATION (app), nullptr, nullptr);
    activate (app, nullptr);
    gui::startup_state
        = { gui::slider_values (),           gui::entry_texts (),   gui::text_of (state.rgb_output),
            gui::text_of (state.hex_output), state.selected_swatch, accessibles_made () };
    ASSERT_TRUE (desk::wait_until (
        [] {
          GdkWindow *w = gtk_widget_get_window (state.window);
          return w && gdk_window_is_viewable (w)
                 && gtk_window_is_active (GTK_WINDOW (state.window));
        },
        10000))
        << "the window was never mapped and focused";
    // Drawn: the preview shows the start-up colour on the screen, whose pixels are device
    // pixels.
    ASSERT_TRUE (desk::wait_until (
        [] {
          GdkRectangle p = gui::screen_rect (state.preview_area);
          int s = gdk_window_get_scale_factor (gtk_widget_get_window (state.window));
          return desk::pixel_at ((p.x + p.width / 2) * s, (p.y + p.height / 2) * s)
                 == gui::startup ().sliders;
        },
        10000))
        << "the window was never drawn";
    gui::startup_rest
        = { gui::palette_bytes (), state.swatch_colours,
            gtk_window_get_focus (GTK_WINDOW (state.window)), gui::window_allocation () };
  }

  void
  TearDown () override
  {
    gtk_widget_destroy (state.window);
    gui::settle ();
    g_object_unref (app);
    gui::temp_home.reset ();
  }

private:
  GtkApplication *app = nullptr;
};

// Every test begins where the window began, whatever the test before it did.
class StartupBeforeEachTest : public ::testing::EmptyTestEventListener
{
  void
  OnTestStart (const ::testing::TestInfo &) override
  {
    gui::restore_startup ();
  }
};

} // namespace

int
main (int argc, char **argv)
{
  ::testing::InitGoogleTest (&argc, argv);
  gtk_init (&argc, &argv);
  gdk_event_handler_set (gui::handle_event, nullptr, nullptr);
  desk::run_while_waiting (gui::settle);
  ::testing::AddGlobalTestEnvironment (new WindowEnvironment);
  ::testing::UnitTest::GetInstance ()->listeners ().Append (new StartupBeforeEachTest);
  return RUN_ALL_TESTS ();
}
