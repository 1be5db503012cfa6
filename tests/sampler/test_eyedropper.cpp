// The eyedropper on the real window: press and hold with real pointer input, the grab, the
// cursor, live sampling of known colours on the screen, the ways a hold does not end, and the
// eyedropper activated from the keyboard or the accessibility interface.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <atk/atk.h>
#include <string>
#include <vector>

#include "app/state.h"
#include "bands.h"
#include "desktop.h"
#include "display.h"
#include "editor/channels.h"
#include "files.h"
#include "gui.h"
#include "oracles.h"
#include "probes.h"
#include "sampler/hold_sampling.h"
#include "screen.h"
#include "waiting.h"

namespace
{

const std::string idle_label = "🔍 Sample (hold)";
const std::string sampling_label = "Sampling...";

std::string
label ()
{
  return gtk_button_get_label (GTK_BUTTON (state.eyedropper_button));
}

bool
sliders_show (Rgb c)
{
  return desk::wait_until ([c] { return gui::slider_values () == c; });
}

// A client apart from the program and from the helpers' connection.
Display *
third_client ()
{
  static Display *dpy = XOpenDisplay (nullptr);
  return dpy;
}

// Whether another client could take the pointer now; a grab taken to find out is let go.
bool
pointer_is_free (Display *dpy = third_client ())
{
  int status = XGrabPointer (dpy, DefaultRootWindow (dpy), False, ButtonPressMask, GrabModeAsync,
                             GrabModeAsync, 0, 0, CurrentTime);
  if (status == GrabSuccess)
    XUngrabPointer (dpy, CurrentTime);
  XSync (dpy, False);
  return status == GrabSuccess;
}

// Another client takes the pointer and holds it until let go.
void
grab_pointer_elsewhere ()
{
  Display *other = third_client ();
  ASSERT_EQ (XGrabPointer (other, DefaultRootWindow (other), False, ButtonPressMask, GrabModeAsync,
                           GrabModeAsync, 0, 0, CurrentTime),
             GrabSuccess);
  XSync (other, False);
}

void
let_go_of_pointer_elsewhere ()
{
  XUngrabPointer (third_client (), CurrentTime);
  XSync (third_client (), False);
}

// The name of the cursor the server shows now.
std::string
shown_cursor ()
{
  XFixesCursorImage *image = XFixesGetCursorImage (desk::display ());
  std::string name = image && image->name ? image->name : "";
  if (image)
    XFree (image);
  return name;
}

GdkEventButton
button_event (guint button, GdkEventType type)
{
  GdkEventButton event = {};
  event.type = type;
  event.window = gtk_widget_get_window (state.window);
  event.button = button;
  return event;
}

GdkEventMotion
motion_event ()
{
  GdkEventMotion event = {};
  event.type = GDK_MOTION_NOTIFY;
  event.window = gtk_widget_get_window (state.window);
  return event;
}

// A point of the eyedropper button clear of its label, in screen pixels.
GdkPoint
eyedropper_point ()
{
  GdkRectangle r = gui::screen_rect (state.eyedropper_button);
  return { r.x + 5, r.y + r.height / 2 };
}

// The eyedropper through the accessibility interface's first action, as a screen reader's
// user activates it.
void
do_accessible_click ()
{
  AtkObject *accessible = gtk_widget_get_accessible (state.eyedropper_button);
  ASSERT_TRUE (ATK_IS_ACTION (accessible));
  ASSERT_STREQ (atk_action_get_name (ATK_ACTION (accessible), 0), "click");
  ASSERT_TRUE (atk_action_do_action (ATK_ACTION (accessible), 0));
}

class Eyedropper : public ::testing::Test
{
protected:
  static void
  SetUpTestSuite ()
  {
    desk::paint_root (bands::root);
    GdkRectangle w = gui::screen_rect (state.window);
    ASSERT_LT (w.x + w.width + 20, bands::x) << "the main window would cover the test's colours";
    bands_window = bands::show ();
  }

  static void
  TearDownTestSuite ()
  {
    bands_window.reset ();
  }

  void
  SetUp () override
  {
    set_sliders_from_colour (128, 128, 128);
    ASSERT_FALSE (state.eyedropper_active);
  }

  void
  TearDown () override
  {
    // A failed test must not leave the next one in a hold, nor the pointer held elsewhere.
    let_go_of_pointer_elsewhere ();
    desktop::release_button (1);
    gui::settle ();
    if (state.eyedropper_active)
      {
        GdkEventButton release = button_event (1, GDK_BUTTON_RELEASE);
        on_button_release (state.window, &release, nullptr);
      }
  }

  // Presses button 1 on the eyedropper button as a user does; returns the colour that the
  // screen showed under the pointer just before.
  Rgb
  press_eyedropper ()
  {
    GdkPoint p = eyedropper_point ();
    desktop::move_pointer (p.x, p.y);
    // The button lights up under the pointer; the press samples what is drawn then.
    EXPECT_TRUE (desk::wait_until ([] {
      return gtk_widget_get_state_flags (state.eyedropper_button) & GTK_STATE_FLAG_PRELIGHT;
    }));
    Rgb under;
    desk::wait_until ([&] {
      under = desktop::pixel_at (p.x, p.y).value_or (Rgb{ -1, -1, -1 });
      desk::run_for (50);
      return desktop::pixel_at (p.x, p.y) == under;
    });
    desktop::press_button (1);
    EXPECT_TRUE (desk::wait_until ([] { return state.eyedropper_active; }));
    return under;
  }

  static std::unique_ptr<desk::PixelWindow> bands_window;
};

std::unique_ptr<desk::PixelWindow> Eyedropper::bands_window;

} // namespace

TEST_F (Eyedropper, HoldGrabsThePointerForTheMainWindowAndFollowsIt)
{
  ASSERT_TRUE (pointer_is_free ());
  // The display keeps named cursors in a cache and hands out references to the one object:
  // its count shows whether the program holds on to the crosshair.
  GdkCursor *crosshair = gdk_cursor_new_from_name (gdk_display_get_default (), "crosshair");
  ASSERT_NE (crosshair, nullptr);
  guint refs_before = G_OBJECT (crosshair)->ref_count;
  Rgb under_button = press_eyedropper ();
  EXPECT_EQ (G_OBJECT (crosshair)->ref_count, refs_before) << "the program keeps the cursor";

  EXPECT_EQ (label (), sampling_label);
  EXPECT_EQ (state.grabbed_seat, gdk_display_get_default_seat (gdk_display_get_default ()));
  // The grab is the program's: another client cannot take the pointer, and the server shows
  // the crosshair.
  EXPECT_FALSE (pointer_is_free ());
  EXPECT_EQ (shown_cursor (), "crosshair");
  GdkDevice *pointer = gdk_seat_get_pointer (state.grabbed_seat);
  EXPECT_TRUE (gdk_display_device_is_grabbed (gdk_display_get_default (), pointer));
  // The sample at the press is the pixel of the eyedropper button under the pointer.
  EXPECT_TRUE (sliders_show (under_button))
      << "screen showed " << rgb_text (under_button) << ", sliders hold "
      << rgb_text (gui::slider_values ());

  // Motion over another client's window and over the bare desktop reaches the main window,
  // reported with respect to its own GdkWindow, the grab window.
  static GdkWindow *motion_window;
  motion_window = nullptr;
  gulong probe = g_signal_connect (state.window, "event",
                                   G_CALLBACK (+[] (GtkWidget *, GdkEvent *event, gpointer) {
                                     if (event->type == GDK_MOTION_NOTIFY)
                                       motion_window = event->any.window;
                                     return FALSE;
                                   }),
                                   nullptr);
  for (auto [band, colour] : { std::pair{ 0, bands::a }, { 1, bands::b }, { 2, bands::c } })
    {
      bands::point_at (band);
      EXPECT_TRUE (sliders_show (colour)) << "band " << band;
      EXPECT_EQ (gui::text_of (state.rgb_output), expected::rgb_readout (colour));
      EXPECT_EQ (gui::text_of (state.hex_output), expected::hex_readout (colour));
      EXPECT_EQ (gui::entry_values (), colour);
    }
  desktop::move_pointer (bands::x - 40, bands::y + bands::height + 40);
  EXPECT_TRUE (sliders_show (bands::root));
  g_signal_handler_disconnect (state.window, probe);
  EXPECT_EQ (motion_window, gtk_widget_get_window (state.window));
  bands::point_at (1);
  EXPECT_TRUE (sliders_show (bands::b));

  // Give the window a cursor of its own during the hold: the release must take it away.
  GdkCursor *watch = gdk_cursor_new_from_name (gdk_display_get_default (), "watch");
  gdk_window_set_cursor (gtk_widget_get_window (state.window), watch);
  g_object_unref (watch);

  desktop::release_button (1);
  EXPECT_TRUE (desk::wait_until ([] { return !state.eyedropper_active; }));
  EXPECT_EQ (label (), idle_label);
  EXPECT_EQ (state.grabbed_seat, nullptr);
  EXPECT_TRUE (pointer_is_free ());
  EXPECT_FALSE (gdk_display_device_is_grabbed (gdk_display_get_default (), pointer));
  EXPECT_EQ (gdk_window_get_cursor (gtk_widget_get_window (state.window)), nullptr);
  EXPECT_NE (shown_cursor (), "crosshair");
  EXPECT_EQ (G_OBJECT (crosshair)->ref_count, refs_before);
  g_object_unref (crosshair);
  EXPECT_EQ (gui::slider_values (), bands::b);

  // Idle again: motion samples nothing.
  bands::point_at (0);
  desk::run_for (100);
  EXPECT_EQ (gui::slider_values (), bands::b);
}

TEST_F (Eyedropper, OtherButtonsOnTheEyedropperChangeNothing)
{
  for (int button : { 3, 2 })
    {
      GdkPoint p = eyedropper_point ();
      desktop::move_pointer (p.x, p.y);
      gui::SignalCounter presses ({ state.eyedropper_button }, "button-press-event");
      desktop::press_button (button);
      EXPECT_TRUE (presses.reaches (1)) << "the press of button " << button << " was kept";
      EXPECT_FALSE (state.eyedropper_active) << "button " << button;
      EXPECT_EQ (label (), idle_label);
      EXPECT_EQ (state.grabbed_seat, nullptr);
      EXPECT_EQ (gui::slider_values (), (Rgb{ 128, 128, 128 })) << "a sample was taken";
      desktop::release_button (button);
      gui::settle ();
      EXPECT_TRUE (pointer_is_free ());
    }
}

// What each handler answers, and that an answer of FALSE leaves everything as it was.
TEST_F (Eyedropper, HandlersDeclineWhatIsNotTheirs)
{
  desktop::move_pointer (bands::x + 10, bands::y + 10);
  gui::settle ();
  GdkEventButton press3 = button_event (3, GDK_BUTTON_PRESS);
  GdkEventButton press2 = button_event (2, GDK_BUTTON_PRESS);
  GdkEventButton release1 = button_event (1, GDK_BUTTON_RELEASE);
  GdkEventMotion motion = motion_event ();

  EXPECT_FALSE (on_eyedropper_button_press (state.eyedropper_button, &press3, nullptr));
  EXPECT_FALSE (on_eyedropper_button_press (state.eyedropper_button, &press2, nullptr));
  EXPECT_FALSE (on_motion_notify (state.window, &motion, nullptr));
  EXPECT_FALSE (on_button_release (state.window, &release1, nullptr));
  EXPECT_FALSE (state.eyedropper_active);
  EXPECT_EQ (label (), idle_label);
  EXPECT_EQ (gui::slider_values (), (Rgb{ 128, 128, 128 }));
  EXPECT_TRUE (pointer_is_free ());
}

TEST_F (Eyedropper, Button3ReleaseAndKeysDoNotEndTheHold)
{
  press_eyedropper ();
  bands::point_at (0);
  ASSERT_TRUE (sliders_show (bands::a));

  // Button 3 pressed and released mid-hold: both reach the main window under the grab.
  gui::SignalCounter releases ({ state.window }, "button-release-event");
  desktop::press_button (3);
  desktop::release_button (3);
  EXPECT_TRUE (releases.reaches (1)) << "the release of button 3 was kept";
  EXPECT_TRUE (state.eyedropper_active);
  EXPECT_EQ (label (), sampling_label);
  EXPECT_FALSE (pointer_is_free ());
  GdkEventButton release3 = button_event (3, GDK_BUTTON_RELEASE);
  EXPECT_FALSE (on_button_release (state.window, &release3, nullptr));

  // The keyboard is not grabbed, and no key ends the hold, Escape included.
  gui::SignalCounter keys ({ state.window }, "key-press-event");
  for (const char *k : { "Escape", "Return", "space", "a" })
    gui::key (k);
  EXPECT_TRUE (keys.reaches (4));
  EXPECT_TRUE (state.eyedropper_active);
  EXPECT_EQ (label (), sampling_label);
  EXPECT_FALSE (pointer_is_free ());

  // Sampling goes on until button 1 comes up.
  bands::point_at (2);
  EXPECT_TRUE (sliders_show (bands::c));
  desktop::release_button (1);
  EXPECT_TRUE (desk::wait_until ([] { return !state.eyedropper_active; }));
  EXPECT_EQ (label (), idle_label);
  EXPECT_TRUE (pointer_is_free ());
}

// Another client holds the pointer, so the program's grab is refused; the press is handed to
// the handler as the toolkit would hand it (the other client's grab keeps real input away).
TEST_F (Eyedropper, RefusedGrabStillBeginsTheHold)
{
  gui::click (state.swatch_buttons[5]);
  ASSERT_TRUE (desk::wait_until ([] { return state.selected_swatch == 5; }))
      << "selected " << state.selected_swatch;
  bands::point_at (0);
  gui::settle ();
  ASSERT_NO_FATAL_FAILURE (grab_pointer_elsewhere ());

  GdkEventButton press1 = button_event (1, GDK_BUTTON_PRESS);
  EXPECT_TRUE (on_eyedropper_button_press (state.eyedropper_button, &press1, nullptr));
  EXPECT_TRUE (state.eyedropper_active);
  EXPECT_EQ (state.grabbed_seat, nullptr);
  EXPECT_EQ (label (), sampling_label);
  EXPECT_EQ (gui::slider_values (), bands::a) << "the press samples at once";

  GdkEventButton press3 = button_event (3, GDK_BUTTON_PRESS);
  EXPECT_FALSE (on_eyedropper_button_press (state.eyedropper_button, &press3, nullptr));
  EXPECT_TRUE (state.eyedropper_active);

  // Motion samples without the grab; the pointer position is asked anew each time.
  bands::point_at (1);
  gui::settle ();
  GdkEventMotion motion = motion_event ();
  EXPECT_TRUE (on_motion_notify (state.window, &motion, nullptr));
  EXPECT_EQ (gui::slider_values (), bands::b);

  GdkCursor *watch = gdk_cursor_new_from_name (gdk_display_get_default (), "watch");
  gdk_window_set_cursor (gtk_widget_get_window (state.window), watch);
  g_object_unref (watch);
  GdkEventButton release1 = button_event (1, GDK_BUTTON_RELEASE);
  EXPECT_TRUE (on_button_release (state.window, &release1, nullptr));
  EXPECT_FALSE (state.eyedropper_active);
  EXPECT_EQ (label (), idle_label);
  EXPECT_EQ (gdk_window_get_cursor (gtk_widget_get_window (state.window)), nullptr);
  EXPECT_EQ (gui::slider_values (), bands::b);
  EXPECT_EQ (channel_from_component (state.swatch_colours[5].red), bands::b.r);
  EXPECT_EQ (channel_from_component (state.swatch_colours[5].green), bands::b.g);
  EXPECT_EQ (channel_from_component (state.swatch_colours[5].blue), bands::b.b);

  // No ungrab was asked for: the other client's grab still holds.
  EXPECT_FALSE (pointer_is_free (desk::display ()));
  let_go_of_pointer_elsewhere ();
}

TEST_F (Eyedropper, PressAgainAfterARefusedGrabTakesTheGrab)
{
  ASSERT_NO_FATAL_FAILURE (grab_pointer_elsewhere ());
  GdkEventButton press1 = button_event (1, GDK_BUTTON_PRESS);
  EXPECT_TRUE (on_eyedropper_button_press (state.eyedropper_button, &press1, nullptr));
  EXPECT_EQ (state.grabbed_seat, nullptr);

  let_go_of_pointer_elsewhere ();
  EXPECT_TRUE (on_eyedropper_button_press (state.eyedropper_button, &press1, nullptr));
  EXPECT_TRUE (state.eyedropper_active);
  EXPECT_EQ (state.grabbed_seat, gdk_display_get_default_seat (gdk_display_get_default ()));
  EXPECT_FALSE (pointer_is_free ());

  // The grab now brings real motion to the main window.
  bands::point_at (2);
  EXPECT_TRUE (sliders_show (bands::c));

  GdkEventButton release1 = button_event (1, GDK_BUTTON_RELEASE);
  EXPECT_TRUE (on_button_release (state.window, &release1, nullptr));
  EXPECT_EQ (state.grabbed_seat, nullptr);
  // The ungrab goes out on the toolkit's connection: let the server take it before asking.
  gui::settle ();
  EXPECT_TRUE (pointer_is_free ());
}

// Without the mouse, where the screen can be read: Space, Enter or the accessibility click
// action on the eyedropper take one sample at the pointer and store it as a release does.
TEST_F (Eyedropper, ActivatingTheEyedropperStoresThePixelUnderThePointer)
{
  struct Case
  {
    const char *how;
    const char *key; // none: the accessibility click action
    int band;
    Rgb colour;
    int swatch;
  };
  const Case cases[] = {
    { "Space", "space", 0, bands::a, 4 },
    { "Enter", "Return", 1, bands::b, 9 },
    { "the accessibility click action", nullptr, 2, bands::c, 17 },
  };
  for (const Case &c : cases)
    {
      SCOPED_TRACE (c.how);
      std::vector<std::string> expected = gui::palette_lines ();
      if (expected.empty ())
        expected.assign (24, "127 127 127"); // no file yet: every swatch holds the default grey
      expected[c.swatch] = desk::palette_line (c.colour);

      gui::click (state.swatch_buttons[c.swatch]);
      ASSERT_TRUE (desk::wait_until ([&] { return state.selected_swatch == c.swatch; }));
      gtk_widget_grab_focus (state.eyedropper_button);
      bands::point_at (c.band);
      gui::SignalCounter clicks ({ state.eyedropper_button }, "clicked");
      if (c.key)
        gui::key (c.key);
      else
        do_accessible_click ();

      EXPECT_TRUE (desk::wait_until ([&] { return gui::palette_lines () == expected; }))
          << "swatch " << c.swatch << " holds "
          << (gui::palette_lines ().size () == 24 ? gui::palette_lines ()[c.swatch] : "nothing");
      EXPECT_EQ (clicks.count, 1);
      EXPECT_EQ (gui::slider_values (), c.colour);
      EXPECT_EQ (gui::text_of (state.rgb_output), expected::rgb_readout (c.colour));
      EXPECT_EQ (gui::text_of (state.hex_output), expected::hex_readout (c.colour));
      EXPECT_FALSE (state.eyedropper_active);
      EXPECT_EQ (state.grabbed_seat, nullptr);
      EXPECT_STREQ (gtk_button_get_label (GTK_BUTTON (state.eyedropper_button)), "🔍 Sample (hold)");
      // The swatch shows it, inside its selection ring.
      GdkRectangle r = gui::screen_rect (state.swatch_buttons[c.swatch]);
      EXPECT_TRUE (desk::wait_until ([&] {
        desk::Image shot
            = desktop::capture ({ r.x + r.width / 2 - 3, r.y + r.height / 2 - 3, 6, 6 });
        return shot.pixels == std::vector<Rgb> (36, c.colour);
      }));
    }
}

// Space on the focused eyedropper in the middle of a hold is no second way to store: the
// hold goes on, and only its release stores, once.
TEST_F (Eyedropper, ActivatingTheEyedropperDuringAHoldStoresNothingBeforeTheRelease)
{
  gui::click (state.swatch_buttons[3]);
  ASSERT_TRUE (desk::wait_until ([] { return state.selected_swatch == 3; }));
  const std::string before = desk::read_file (gui::palette_path ());
  gtk_widget_grab_focus (state.eyedropper_button);
  press_eyedropper ();
  bands::point_at (0);
  ASSERT_TRUE (sliders_show (bands::a));

  gui::SignalCounter clicks ({ state.eyedropper_button }, "clicked");
  gui::key ("space");
  ASSERT_TRUE (clicks.reaches (1)) << "the key never reached the eyedropper";
  desk::run_for (300);
  EXPECT_EQ (desk::read_file (gui::palette_path ()), before) << "the key stored mid-hold";
  EXPECT_TRUE (state.eyedropper_active);

  bands::point_at (1);
  ASSERT_TRUE (sliders_show (bands::b));
  desktop::release_button (1);
  ASSERT_TRUE (desk::wait_until ([] { return !state.eyedropper_active; }));
  ASSERT_TRUE (desk::wait_until ([] { return gui::palette_lines ().size () == 24; }));
  EXPECT_EQ (gui::palette_lines ()[3], desk::palette_line (bands::b));
}

// The press handler takes a mouse press on this route, so the button never sees the click:
// the hold stores once, at its release, and no activation follows it.
TEST_F (Eyedropper, AMouseClickIsTheHoldAndNoActivation)
{
  gui::click (state.swatch_buttons[6]);
  ASSERT_TRUE (desk::wait_until ([] { return state.selected_swatch == 6; }));
  gui::SignalCounter clicks ({ state.eyedropper_button }, "clicked");
  gui::click (state.eyedropper_button);
  ASSERT_TRUE (desk::wait_until ([] { return gui::palette_lines ().size () == 24; }));
  desk::run_for (300);
  EXPECT_FALSE (state.eyedropper_active);
  EXPECT_EQ (clicks.count, 0);
  EXPECT_EQ (gui::palette_lines ()[6], desk::palette_line (gui::slider_values ()))
      << "the release did not store what the hold sampled";
}
