// A program of the tests' own that pastes or copies as a person does in another program: a
// window that, once the desktop gives it the keyboard focus, reads the clipboard and prints
// each text it finds ("text " and the text on a line, "none" for no text), again whenever
// what it finds changes; or, with --copy TEXT, puts TEXT on the clipboard and prints "copied".
// It runs until it is stopped.
//
//   paste-window [--copy TEXT]
#include <gtk/gtk.h>

#include <cstdio>
#include <optional>
#include <string>

namespace
{

const char *copy_text = nullptr;
bool copied = false;
std::optional<std::optional<std::string>> last_found;

void
on_text (GtkClipboard *, const gchar *text, gpointer)
{
  std::optional<std::string> found;
  if (text)
    found = text;
  if (last_found == found)
    return;
  last_found = found;
  if (found)
    std::printf ("text %s\n", found->c_str ());
  else
    std::printf ("none\n");
  std::fflush (stdout);
}

// A Wayland compositor offers the clipboard to the focused window only, and takes a new one
// only from it; KWin hands the clipboard to Xwayland only while an X11 window has the focus.
gboolean
on_tick (gpointer window)
{
  if (!gtk_window_is_active (GTK_WINDOW (window)))
    return G_SOURCE_CONTINUE;
  GtkClipboard *clipboard = gtk_clipboard_get (GDK_SELECTION_CLIPBOARD);
  if (!copy_text)
    gtk_clipboard_request_text (clipboard, on_text, nullptr);
  else if (!copied)
    {
      gtk_clipboard_set_text (clipboard, copy_text, -1);
      copied = true;
      std::printf ("copied\n");
      std::fflush (stdout);
    }
  return G_SOURCE_CONTINUE;
}

} // namespace

int
main (int argc, char **argv)
{
  gtk_init (&argc, &argv);
  if (argc == 3 && g_strcmp0 (argv[1], "--copy") == 0)
    copy_text = argv[2];
  else if (argc != 1)
    {
      std::fprintf (stderr, "usage: paste-window [--copy TEXT]\n");
      return 2;
    }
  GtkWidget *window = gtk_window_new (GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title (GTK_WINDOW (window), copy_text ? "Copy window" : "Paste window");
  gtk_window_set_default_size (GTK_WINDOW (window), 200, 100);
  g_signal_connect (window, "destroy", G_CALLBACK (gtk_main_quit), nullptr);
  g_timeout_add (25, on_tick, window);
  gtk_widget_show_all (window);
  gtk_main ();
  return 0;
}
