// The copy buttons put the readouts on the desktop clipboard, read back by another client
// (xclip) while the program's main loop answers it.
#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <string>
#include <unistd.h>

#include "app/state.h"
#include "editor/channels.h"
#include "gui.h"
#include "selections.h"

namespace
{

// What `xclip -o` prints for the selection, or nothing if it found no text there.
std::optional<std::string>
paste (const char *selection)
{
  gchar *argv[] = { const_cast<gchar *> ("xclip"), const_cast<gchar *> ("-o"),
                    const_cast<gchar *> ("-selection"), const_cast<gchar *> (selection), nullptr };
  GPid pid;
  gint out_fd = -1;
  GError *error = nullptr;
  if (!g_spawn_async_with_pipes (nullptr, argv, nullptr,
                                 GSpawnFlags (G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD
                                              | G_SPAWN_STDERR_TO_DEV_NULL),
                                 nullptr, nullptr, &pid, nullptr, &out_fd, nullptr, &error))
    {
      ADD_FAILURE () << "xclip: " << error->message;
      g_error_free (error);
      return std::nullopt;
    }
  struct Child
  {
    bool done = false;
    gint status = 0;
  } child;
  g_child_watch_add (
      pid,
      [] (GPid p, gint status, gpointer data) {
        auto *c = static_cast<Child *> (data);
        c->done = true;
        c->status = status;
        g_spawn_close_pid (p);
      },
      &child);
  if (!gui::wait_for ([&child] { return child.done; }, 10000))
    {
      ADD_FAILURE () << "xclip never ended";
      kill (pid, SIGKILL);
      gui::wait_for ([&child] { return child.done; });
    }

  std::string text;
  char buf[256];
  ssize_t n;
  while ((n = read (out_fd, buf, sizeof buf)) > 0)
    text.append (buf, size_t (n));
  close (out_fd);
  if (!child.done || !g_spawn_check_wait_status (child.status, nullptr))
    return std::nullopt;
  return text;
}

// A real click on a copy button; returns once the button has emitted "clicked" (the toolkit
// may hold input back while it draws a frame).
void
click_copy (GtkWidget *button)
{
  static int clicks;
  clicks = 0;
  gulong probe = g_signal_connect (button, "clicked",
                                   G_CALLBACK (+[] (GtkButton *, gpointer) { clicks++; }), nullptr);
  gui::click (button);
  EXPECT_TRUE (gui::wait_for ([] { return clicks == 1; }));
  g_signal_handler_disconnect (button, probe);
}

class Clipboard : public ::testing::Test
{
protected:
  void
  SetUp () override
  {
    // PRIMARY belongs to a window of the test's own: a copy must leave it there.
    primary_owner = selections::own_primary ();
  }

  void
  TearDown () override
  {
    EXPECT_EQ (selections::primary_owner (), primary_owner) << "PRIMARY was taken";
  }

  unsigned long primary_owner = 0;
};

} // namespace

TEST_F (Clipboard, StartUpReadoutsAreCopiedExactly)
{
  ASSERT_EQ (gui::startup ().rgb_output, "128,128,128");
  ASSERT_EQ (gui::text_of (state.rgb_output), "128,128,128");
  click_copy (state.rgb_copy_button);
  EXPECT_EQ (paste ("clipboard"), "128,128,128");
  click_copy (state.hex_copy_button);
  EXPECT_EQ (paste ("clipboard"), "#808080");
}

TEST_F (Clipboard, CopyTakesTheReadoutOfTheMomentAndKeepsIt)
{
  set_sliders_from_colour (255, 171, 0);
  click_copy (state.hex_copy_button);
  EXPECT_EQ (paste ("clipboard"), "#ffab00");
  click_copy (state.hex_copy_button);
  EXPECT_EQ (paste ("clipboard"), "#ffab00") << "a second click changes nothing";

  // A colour change with real keys, then the decimal readout.
  gui::focus (state.entry_b);
  gui::key ("BackSpace");
  gui::type ("9");
  ASSERT_TRUE (gui::wait_for ([] { return gui::text_of (state.rgb_output) == "255,171,9"; }));
  click_copy (state.rgb_copy_button);
  EXPECT_EQ (paste ("clipboard"), "255,171,9");

  // What was copied is a copy: later changes of the readout leave it.
  set_sliders_from_colour (1, 2, 3);
  EXPECT_EQ (paste ("clipboard"), "255,171,9");
}
