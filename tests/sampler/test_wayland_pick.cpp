// The real program on a Wayland desktop (or on its Xwayland, with GDK_BACKEND=x11), where the
// screen cannot be read back: the eyedropper asks the desktop's picker, played here by a
// scripted stand-in on the session bus, and is driven with a real pointer on the compositor.
#include <glib.h>
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop.h"
#include "files.h"
#include "oracles.h"
#include "pick_session.h"
#include "portal_double.h"
#include "waiting.h"

using pick::idle_name;
using pick::palette_with;
using pick::sampling_label;
using portal_double::Answer;
using portal_double::Decoy;
using portal_double::Portal;
using portal_double::Script;

namespace
{

// Longer than the toolkit's double-click time (400 ms unless the desktop sets another).
const int beyond_double_click_ms = 600;

// Swatch 5, the one the tests select: line 5 of the palette.
const Rgb swatch_colour = desk::distinct_palette_colour (5);

bool
on_x11 ()
{
  return g_strcmp0 (g_getenv ("GDK_BACKEND"), "x11") == 0;
}

// One run of the program in a HOME of its own, where sway places its window, swatch 5 selected
// with a click; the pick goes to the portal's stand-in.
struct Session : pick::Session
{
  mutable gint64 last_activation_end = 0;

  // A click on the eyedropper at a person's speed: the button held for hold_ms. A click that
  // follows the last one closer than the toolkit's double-click time would be the second half
  // of a double-click; a person coming back to the eyedropper takes longer than that.
  void
  activate (int hold_ms = 100) const
  {
    gint64 since = g_get_monotonic_time () - last_activation_end;
    if (since < beyond_double_click_ms * 1000)
      g_usleep (beyond_double_click_ms * 1000 - since);
    move_to (eyedropper);
    desktop::press_button (1);
    g_usleep (hold_ms * 1000);
    desktop::release_button (1);
    last_activation_end = g_get_monotonic_time ();
  }

  // Activates the eyedropper until the pick reaches the portal. Now and then, under Xwayland
  // on a loaded machine, the compositor's press never reaches the program at all (its handlers
  // see neither the press nor the release): then it clicks again.
  void
  start_pick (const Portal &portal) const
  {
    activate ();
    for (int tries = 1; tries < 3 && !desk::wait_until ([&] { return portal.picks () > 0; }, 3000);
         tries++)
      activate ();
    ASSERT_TRUE (desk::wait_until ([&] { return portal.picks () == 1; }))
        << portal.picks () << " picks; the eyedropper reads " << eyedropper.name ()
        << ", the readout " << rgb.text ();
  }

  bool
  idle_soon () const
  {
    return desk::wait_until ([&] { return eyedropper.name () == idle_name; }, 2000);
  }
};

struct PickCase
{
  const char *what;
  Answer answer;
  std::array<double, 3> components;
  std::optional<Rgb> stored; // none: the pick fails and nothing changes
};

TEST (WaylandPick, EachAnswerOfThePickerShowsAndKeepsWhatItShould)
{
  const PickCase cases[] = {
    { "a colour", Answer::colour, { 0.2, 0.4, 0.6 }, Rgb{ 51, 102, 153 } },
    { "halves round up", Answer::colour, { 0.5, 1.0, 0.0 }, Rgb{ 128, 255, 0 } },
    { "out of range", Answer::colour, { 1.5, -0.25, 0.998 }, Rgb{ 255, 0, 254 } },
    { "black that really is", Answer::colour, { 0.0, 0.0, 0.0 }, Rgb{ 0, 0, 0 } },
    { "cancelled", Answer::cancelled, {}, std::nullopt },
    { "other", Answer::other, {}, std::nullopt },
    { "an error reply", Answer::error, {}, std::nullopt },
    { "no portal", Answer::absent, {}, std::nullopt },
  };
  for (const PickCase &c : cases)
    {
      SCOPED_TRACE (c.what);
      Portal portal (c.answer, c.components);
      Session s;
      s.start ();
      if (::testing::Test::HasFatalFailure ())
        return;
      s.start_pick (portal);
      if (::testing::Test::HasFatalFailure ())
        return;
      ASSERT_TRUE (s.idle_soon ());
      s.expect_shown_and_kept (c.stored.value_or (swatch_colour), palette_with (c.stored));
      EXPECT_EQ (portal.open_requests (), 0);
      if (c.answer != Answer::absent && c.answer != Answer::error)
        {
          // The desktop places its picker by the window it names.
          std::string parent = portal.parent_window ();
          EXPECT_TRUE (g_str_has_prefix (parent.c_str (), on_x11 () ? "x11:" : "wayland:"))
              << parent;
        }
    }
}

// The desktop's picker takes the whole pointer once it shows. Started at the press, it would
// take that press's own release as the pick (the eyedropper's face); so the press starts
// nothing and the pick waits for the click, however long the button is held.
TEST (WaylandPick, ThePickStartsWhenTheEyedropperIsActivatedNotAtThePress)
{
  struct Way
  {
    const char *what;
    int hold_ms; // -1: the accessibility click action
    std::array<double, 3> answer;
    Rgb stored;
  };
  const Way ways[] = {
    { "a quick click", 20, { 0.2, 0.4, 0.6 }, { 51, 102, 153 } },
    { "a click", 100, { 0.6, 0.2, 0.4 }, { 153, 51, 102 } },
    { "a slow click", 250, { 0.4, 0.6, 0.2 }, { 102, 153, 51 } },
    { "the accessibility click action", -1, { 1.0, 0.8, 0.0 }, { 255, 204, 0 } },
  };
  for (const Way &w : ways)
    {
      SCOPED_TRACE (w.what);
      Portal portal (Answer::colour, w.answer);
      Session s;
      ASSERT_NO_FATAL_FAILURE (s.start ());
      if (w.hold_ms < 0)
        {
          std::vector<std::string> actions = s.eyedropper.actions ();
          ASSERT_FALSE (actions.empty ());
          EXPECT_EQ (actions[0], "click");
          // The pointer rests where a person would have left it, off the swatch to be read.
          s.move_to (s.eyedropper);
          ASSERT_TRUE (s.eyedropper.do_action (0));
        }
      else
        // A click the compositor never delivered (seen now and then under Xwayland on a
        // loaded machine) is made again.
        for (int tries = 0; tries < 2 && portal.picks () == 0; tries++)
          {
            s.move_to (s.eyedropper);
            desktop::press_button (1);
            desk::run_for (w.hold_ms);
            EXPECT_EQ (portal.picks (), 0) << "the press started the pick";
            EXPECT_EQ (s.eyedropper.name (), idle_name);
            desktop::release_button (1);
            desk::wait_until ([&] { return portal.picks () > 0; }, 3000);
          }
      ASSERT_TRUE (desk::wait_until ([&] { return portal.picks () == 1; }));
      ASSERT_TRUE (s.idle_soon ());
      s.expect_shown_and_kept (w.stored, palette_with (w.stored));
    }
}

// A press dragged off the eyedropper and released elsewhere, the hold of a readable screen, is
// no click of the button: it asks the desktop for nothing.
TEST (WaylandPick, APressDraggedOffTheEyedropperPicksNothing)
{
  Portal portal (Answer::colour, { 0.2, 0.4, 0.6 });
  Session s;
  ASSERT_NO_FATAL_FAILURE (s.start ());
  s.move_to (s.eyedropper);
  desktop::press_button (1);
  const int right = s.window.client.x + s.window.client.width;
  for (int x : { right + 40, right + 200, right + 400 })
    desktop::move_pointer (x, s.window.client.y + 30);
  desktop::release_button (1);
  desk::run_for (500);
  EXPECT_EQ (portal.picks (), 0);
  s.expect_shown_and_kept (swatch_colour, desk::distinct_palette_text ());
}

// A picker that never answers: the pick stays pending, and the next activation closes it and
// stores nothing.
TEST (WaylandPick, AnActivationWhilePendingClosesThePick)
{
  Portal portal (Answer::never);
  Session s;
  ASSERT_NO_FATAL_FAILURE (s.start ());
  ASSERT_NO_FATAL_FAILURE (s.start_pick (portal));
  ASSERT_TRUE (desk::wait_until ([&] { return s.eyedropper.name () == sampling_label; }));
  EXPECT_EQ (desk::read_file (s.palette_path ()), desk::distinct_palette_text ())
      << "the click stored";

  s.activate ();
  ASSERT_TRUE (desk::wait_until ([&] { return portal.closes () == 1; }));
  ASSERT_TRUE (s.idle_soon ());
  EXPECT_EQ (portal.picks (), 1) << "the second activation started another pick";
  EXPECT_EQ (portal.open_requests (), 0);
  s.expect_shown_and_kept (swatch_colour, desk::distinct_palette_text ());
}

// A double-click on the eyedropper, and a triple-click, ask for one pick and leave it up: the
// later clicks of the gesture neither close it nor ask again.
TEST (WaylandPick, ADoubleOrTripleClickAsksForOnePickAndLeavesItUp)
{
  for (int clicks : { 2, 3 })
    {
      SCOPED_TRACE (std::to_string (clicks) + " clicks");
      Portal portal (Answer::never);
      Session s;
      ASSERT_NO_FATAL_FAILURE (s.start ());
      // As in start_pick: a press the compositor never delivered is made again.
      for (int tries = 0; tries < 3 && portal.picks () == 0; tries++)
        {
          s.move_to (s.eyedropper);
          for (int click = 0; click < clicks; click++)
            {
              desktop::press_button (1);
              g_usleep (40000);
              desktop::release_button (1);
              g_usleep (80000);
            }
          desk::wait_until ([&] { return portal.picks () > 0; }, 3000);
        }
      ASSERT_EQ (portal.picks (), 1);
      desk::run_for (beyond_double_click_ms);
      EXPECT_EQ (portal.picks (), 1) << "a later click asked again";
      EXPECT_EQ (portal.closes (), 0) << "a later click closed the pick";
      EXPECT_EQ (s.eyedropper.name (), sampling_label);

      portal.respond ({ 0.2, 0.4, 0.6 });
      ASSERT_TRUE (s.idle_soon ());
      s.expect_shown_and_kept (Rgb{ 51, 102, 153 }, palette_with (Rgb{ 51, 102, 153 }));
    }
}

// What the program listens to on the bus for a pick goes when the pick ends, whichever way it
// ends: the program holds as many rules on the portal as it did before the pick. The bus sees
// one rule for all who ask the same of one connection, and the toolkit's own watch of the
// portal's name asks what the pick's does, so it is the request's Response that shows here.
TEST (WaylandPick, WhatAPickListensToGoesWhenThePickEnds)
{
  struct Ending
  {
    const char *what;
    Answer answer;
    std::function<void (Session &, Portal &)> end;
  };
  const Ending endings[] = {
    { "the picker answers", Answer::never,
      [] (Session &, Portal &portal) {
        portal.respond ({ 0.2, 0.4, 0.6 });
      } },
    { "a second activation closes it", Answer::never,
      [] (Session &s, Portal &) { s.activate (); } },
    { "its portal leaves the bus", Answer::never,
      [] (Session &, Portal &portal) { portal.leave_bus (); } },
    { "a second activation before the reply, which fails later", Answer::held,
      [] (Session &s, Portal &portal) {
        s.activate ();
        portal.fail_held_calls ("org.freedesktop.DBus.Error.NoReply");
      } },
  };
  for (const Ending &e : endings)
    {
      SCOPED_TRACE (e.what);
      Portal portal (e.answer);
      Session s;
      ASSERT_NO_FATAL_FAILURE (s.start ());
      const int before = portal.portal_rules ();
      ASSERT_NO_FATAL_FAILURE (s.start_pick (portal));
      EXPECT_TRUE (desk::wait_until ([&] { return portal.portal_rules () > before; }))
          << "the pick listens to nothing on the bus";
      e.end (s, portal);
      EXPECT_TRUE (s.idle_soon ());
      EXPECT_TRUE (desk::wait_until ([&] { return portal.portal_rules () == before; }, 3000))
          << portal.portal_rules () - before << " rules left from the pick";
    }
}

// A session bus that answers no one for a while: the pick waits for it, and the window does
// not. Meanwhile the eyedropper reads as a pick under way (asked through the accessibility bus,
// which is a bus of its own), and a click on a swatch makes that swatch current, in the readout
// and in the preview on the screen. Once the bus answers again, the pick goes on and its colour
// goes into that swatch.
TEST (WaylandPick, AStuckSessionBusLeavesTheWindowAnswering)
{
  Portal portal (Answer::colour, { 0.2, 0.4, 0.6 });
  Session s;
  ASSERT_NO_FATAL_FAILURE (s.start ());
  desk::Accessible preview
      = desk::find_accessible (s.program.pid, "drawing area", "Colour preview");
  desk::Accessible swatch_3 = s.swatch (3);
  ASSERT_TRUE (preview && swatch_3);
  const desk::Rect p = s.on_screen (preview);
  const Rgb swatch_3_colour = desk::distinct_palette_colour (3);
  {
    portal_double::StuckBus stuck;
    s.activate ();
    EXPECT_TRUE (desk::wait_until ([&] { return s.eyedropper.name () == sampling_label; }, 3000))
        << "the window did not answer while the bus was stuck: " << s.eyedropper.name ();
    s.click (swatch_3);
    EXPECT_TRUE (desk::wait_until (
        [&] { return s.rgb.text () == expected::rgb_readout (swatch_3_colour); }, 3000))
        << "a click on a swatch was not answered while the bus was stuck: " << s.rgb.text ();
    EXPECT_TRUE (desk::wait_until (
        [&] {
          return desktop::pixel_at (p.x + p.width / 2, p.y + p.height / 2) == swatch_3_colour;
        },
        3000))
        << "the preview was not drawn anew while the bus was stuck";
    EXPECT_EQ (portal.picks (), 0);
  }
  // Off the swatch, which shows its colour whole only without the pointer over it.
  s.move_to (s.eyedropper);
  ASSERT_TRUE (desk::wait_until ([&] { return portal.picks () == 1; }));
  ASSERT_TRUE (s.idle_soon ());
  s.expect_shown_and_kept (Rgb{ 51, 102, 153 }, palette_with (Rgb{ 51, 102, 153 }, 3), 3);
  EXPECT_EQ (portal.open_requests (), 0);
}

// A portal that misbehaves. Each case plays its fault, then the program must still be there,
// silent, idle, with the palette file as the case says and no request of it left open; and the
// next activation must pick from whichever portal is on the bus then.
struct FaultCase
{
  const char *what;
  Script script;
  std::function<void (Session &, Portal &)> play;
  std::optional<Rgb> stored;
  bool portal_leaves = false;
};

const std::array<double, 3> later_answer{ 0.8, 0.6, 0.4 };
const Rgb later_colour{ 204, 153, 102 };
const std::array<double, 3> decoyed{ 0.1, 0.3, 0.9 };
const Rgb decoyed_colour{ 26, 77, 230 };

void
pick_once (Session &s, Portal &portal)
{
  s.start_pick (portal);
}

// Activates twice while the program's main loop is held, so both clicks are handled in one go:
// the call that the first sends out is closed as soon as its handle comes.
void
activate_twice_in_one_batch (Session &s, Portal &portal)
{
  // One pick and its close first, so that on Wayland the window's handle is there and the
  // call goes out at once, as on X11.
  s.start_pick (portal);
  s.activate ();
  ASSERT_TRUE (desk::wait_until ([&] { return portal.closes () == 1 && s.idle_soon (); }));

  // A stopped program answers no accessibility call: the button is found first.
  desk::Rect r = s.on_screen (s.eyedropper);
  kill (s.program.pid, SIGSTOP);
  for (int click = 0; click < 2; click++)
    {
      desktop::move_pointer (r.x + r.width / 2, r.y + r.height / 2);
      // Two clicks, and neither of them the second half of a double-click: the toolkit tells
      // them apart by the events' times.
      g_usleep (beyond_double_click_ms * 1000);
      desktop::press_button (1);
      g_usleep (50000);
      desktop::release_button (1);
    }
  s.last_activation_end = g_get_monotonic_time ();
  kill (s.program.pid, SIGCONT);
  EXPECT_TRUE (desk::wait_until ([&] { return portal.picks () == 2 && portal.closes () == 2; }))
      << portal.picks () << " picks, " << portal.closes () << " closes";
}

// A second activation while the call has had no reply: the pick ends at once, and nothing the
// call brings later may touch what it left.
void
activate_again_before_the_reply (Session &s, Portal &portal)
{
  s.start_pick (portal);
  s.activate ();
  EXPECT_TRUE (s.idle_soon ()) << "the second activation left the pick up";
  EXPECT_EQ (portal.picks (), 1);
}

void
expect_decoy_ignored (Session &s, Portal &portal)
{
  s.start_pick (portal);
  ASSERT_TRUE (desk::wait_until ([&] { return portal.decoys () == 1; }));
  desk::run_for (500);
  EXPECT_EQ (s.eyedropper.name (), sampling_label) << "the decoy ended the pick";
  EXPECT_EQ (s.rgb.text (), expected::rgb_readout (swatch_colour))
      << "the decoy's colour was taken";
  portal.respond (decoyed);
}

TEST (WaylandPick, APortalThatMisbehavesLeavesTheProgramWholeAndReadyForTheNextPick)
{
  const double nan = std::nan ("");
  const FaultCase cases[] = {
    { "a second activation, then the call fails by time-out",
      { Answer::held },
      [] (Session &s, Portal &portal) {
        activate_again_before_the_reply (s, portal);
        portal.fail_held_calls ("org.freedesktop.DBus.Error.NoReply");
        desk::run_for (500);
      },
      std::nullopt },
    { "a second activation, then the portal exits",
      { Answer::held },
      [] (Session &s, Portal &portal) {
        activate_again_before_the_reply (s, portal);
        portal.leave_bus ();
        desk::run_for (500);
      },
      std::nullopt,
      true },
    { "the portal exits after returning the handle",
      { Answer::never },
      [] (Session &s, Portal &portal) {
        s.start_pick (portal);
        ASSERT_TRUE (desk::wait_until ([&] { return s.eyedropper.name () == sampling_label; }));
        portal.leave_bus ();
        EXPECT_TRUE (s.idle_soon ()) << "the pick outlived its portal";
      },
      std::nullopt,
      true },
    { "two activations handled in one batch",
      { Answer::never },
      activate_twice_in_one_batch,
      std::nullopt },
    { "a NaN component", { Answer::colour, { 0.2, nan, 0.6 } }, pick_once, std::nullopt },
    { "a component that is a string",
      { Answer::colour, {}, "(@u 0, {'color': <(0.2, 'half', 0.6)>})" },
      pick_once,
      std::nullopt },
    { "integer components",
      { Answer::colour, {}, "(@u 0, {'color': <(51, 102, 153)>})" },
      pick_once,
      std::nullopt },
    { "no colour", { Answer::colour, {}, "(@u 0, @a{sv} {})" }, pick_once, std::nullopt },
    { "an answer of another shape",
      { Answer::colour, {}, "(0.2, 0.4, 0.6)" },
      pick_once,
      std::nullopt },
    { "a doubled Response",
      { Answer::colour, { 0.2, 0.4, 0.6 }, nullptr, 2 },
      pick_once,
      Rgb{ 51, 102, 153 } },
    { "the Response before the reply",
      { Answer::colour, { 0.2, 0.4, 0.6 }, nullptr, 1, Decoy::none, false, true },
      pick_once,
      Rgb{ 51, 102, 153 } },
    { "a Response on another path first",
      { Answer::never, decoyed, nullptr, 1, Decoy::other_path },
      expect_decoy_ignored,
      decoyed_colour },
    { "a Response from another connection first",
      { Answer::never, decoyed, nullptr, 1, Decoy::other_connection },
      expect_decoy_ignored,
      decoyed_colour },
  };
  for (const FaultCase &c : cases)
    {
      SCOPED_TRACE (c.what);
      auto portal = std::make_unique<Portal> (std::vector<Script>{ c.script });
      Session s;
      ASSERT_NO_FATAL_FAILURE (s.start ());
      c.play (s, *portal);
      if (s.program.exited ())
        {
          ADD_FAILURE () << "the program ended, wait status " << s.program.status << ": "
                         << s.program.stderr_text ();
          continue;
        }
      EXPECT_TRUE (s.idle_soon ());
      EXPECT_TRUE (desk::wait_until ([&] { return portal->open_requests () == 0; }, 3000))
          << portal->open_requests () << " requests left open";
      EXPECT_LE (portal->most_open (), 1) << "a second request while the first was open";
      s.expect_shown_and_kept (c.stored.value_or (swatch_colour), palette_with (c.stored));

      if (c.portal_leaves)
        portal = std::make_unique<Portal> (Answer::colour, later_answer);
      else
        portal->answer_from_now ({ Answer::colour, later_answer });
      int picks_before = portal->picks ();
      s.activate ();
      EXPECT_TRUE (desk::wait_until ([&] {
        return s.rgb.text () == expected::rgb_readout (later_colour);
      })) << "the next activation picked nothing: "
          << portal->picks () - picks_before << " picks, the eyedropper reads "
          << s.eyedropper.name ();
      EXPECT_TRUE (s.idle_soon ());
      EXPECT_EQ (portal->open_requests (), 0);
      EXPECT_LE (portal->most_open (), 1) << "a second request while the first was open";
      s.expect_shown_and_kept (later_colour, palette_with (later_colour));
    }
}

// The window goes while the pick is pending: the pick is closed, and nothing is printed.
TEST (WaylandPick, ClosingTheWindowWhilePendingClosesThePickAndEndsCleanly)
{
  Portal portal (Answer::never);
  Session s;
  ASSERT_NO_FATAL_FAILURE (s.start ());
  ASSERT_NO_FATAL_FAILURE (s.start_pick (portal));
  desktop::close_window (s.window);
  ASSERT_TRUE (s.program.wait_exit ());
  EXPECT_TRUE (s.program.exited_with (0));
  EXPECT_EQ (s.program.stdout_text () + s.program.stderr_text (), "");
  EXPECT_EQ (desk::read_file (s.palette_path ()), desk::distinct_palette_text ());
  EXPECT_EQ (portal.closes (), 1);
  EXPECT_EQ (portal.open_requests (), 0);
}

// The answer and the window's end cross: whichever the program meets first, it ends cleanly
// and the palette file is whole, with or without the colour.
TEST (WaylandPick, ClosingTheWindowAsTheAnswerArrivesEndsCleanly)
{
  for (int run = 0; run < 3; run++)
    {
      SCOPED_TRACE (run);
      Portal portal (Answer::never);
      Session s;
      ASSERT_NO_FATAL_FAILURE (s.start ());
      ASSERT_NO_FATAL_FAILURE (s.start_pick (portal));
      desktop::close_window (s.window);
      portal.respond ({ 0.2, 0.4, 0.6 });
      ASSERT_TRUE (s.program.wait_exit ());
      EXPECT_TRUE (s.program.exited_with (0)) << "wait status " << s.program.status;
      EXPECT_EQ (s.program.stdout_text () + s.program.stderr_text (), "");
      std::string file = desk::read_file (s.palette_path ());
      EXPECT_TRUE (file == palette_with (std::nullopt)
                   || file == palette_with (Rgb{ 51, 102, 153 }))
          << file;
    }
}

// A portal that does not follow the token names a request path of its own, and answers there
// later: the answer is heard on that path.
TEST (WaylandPick, APortalThatAnswersOnAPathOfItsOwnIsHeardThere)
{
  Script own{ Answer::colour, { 0.2, 0.4, 0.6 } };
  own.own_path = true;
  Portal portal ({ own });
  Session s;
  ASSERT_NO_FATAL_FAILURE (s.start ());
  ASSERT_NO_FATAL_FAILURE (s.start_pick (portal));
  ASSERT_TRUE (s.idle_soon ()) << "the answer on the portal's own path was not heard";
  s.expect_shown_and_kept (Rgb{ 51, 102, 153 }, palette_with (Rgb{ 51, 102, 153 }));
  EXPECT_EQ (portal.open_requests (), 0);
  EXPECT_EQ (portal.closes (), 0);
}

// The window goes while the call has had no reply: the request its token fixed is closed by
// the program itself, before the portal would notice the program has left.
TEST (WaylandPick, ClosingTheWindowBeforeTheCallIsAnsweredClosesTheRequest)
{
  Portal portal (Answer::held);
  Session s;
  ASSERT_NO_FATAL_FAILURE (s.start ());
  ASSERT_NO_FATAL_FAILURE (s.start_pick (portal));
  // The double counts the call as it comes and the request once it has made it.
  ASSERT_TRUE (desk::wait_until ([&] { return portal.open_requests () == 1; }))
      << "the request was never made";
  desktop::close_window (s.window);
  ASSERT_TRUE (s.program.wait_exit ());
  EXPECT_TRUE (s.program.exited_with (0)) << "wait status " << s.program.status;
  EXPECT_EQ (s.program.stdout_text () + s.program.stderr_text (), "");
  EXPECT_EQ (desk::read_file (s.palette_path ()), desk::distinct_palette_text ());
  EXPECT_TRUE (desk::wait_until ([&] { return portal.open_requests () == 0; }))
      << "the request outlived the program";
  EXPECT_EQ (portal.closes (), 1) << "the program left without closing its request";
}

} // namespace
