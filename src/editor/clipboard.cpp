// Copying a readout to the desktop clipboard.
#include "editor/clipboard.h"

#include "announce.h"
#include "app/state.h"

void
copy_to_clipboard (const gchar *text)
{
  GtkClipboard *clipboard = gtk_clipboard_get (GDK_SELECTION_CLIPBOARD);
  gtk_clipboard_set_text (clipboard, text, -1);
  // Hands the text to a clipboard manager, where one runs, so it outlives the program.
  gtk_clipboard_store (clipboard);
  announce (std::string ("Copied ") + text);
}

void
on_rgb_copy_clicked (GtkButton *, gpointer)
{
  copy_to_clipboard (gtk_entry_get_text (GTK_ENTRY (state.rgb_output)));
}

void
on_hex_copy_clicked (GtkButton *, gpointer)
{
  copy_to_clipboard (gtk_entry_get_text (GTK_ENTRY (state.hex_output)));
}
