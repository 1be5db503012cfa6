// Channel controls: the three sliders hold the current colour, the entries follow them.
//
// The handlers re-enter each other through nested signal emissions and nothing guards them:
// setting a slider to the value it holds, or an entry to the text it holds, emits nothing,
// which is what ends every chain.
#include "editor/channels.h"

#include "app/state.h"
#include "editor/channel_text.h"
#include "editor/display.h"

namespace
{

// Whether the key acts on the whole text where the toolkit would have selected it: one that
// types, pastes, deletes, cuts or copies.
bool
edits_text (guint keyval, guint modifiers)
{
  if (keyval == GDK_KEY_BackSpace || keyval == GDK_KEY_Delete || keyval == GDK_KEY_KP_Delete)
    return true;
  if (keyval == GDK_KEY_Insert || keyval == GDK_KEY_KP_Insert)
    return modifiers & (GDK_SHIFT_MASK | GDK_CONTROL_MASK);
  if (modifiers & GDK_CONTROL_MASK)
    return keyval == GDK_KEY_v || keyval == GDK_KEY_V || keyval == GDK_KEY_x || keyval == GDK_KEY_X
           || keyval == GDK_KEY_c || keyval == GDK_KEY_C;
  return !(modifiers & (GDK_MOD1_MASK | GDK_SUPER_MASK))
         && g_unichar_isprint (gdk_keyval_to_unicode (keyval));
}

void
set_entry_channel (GtkWidget *entry, int value)
{
  gchar buf[16];
  g_snprintf (buf, sizeof buf, "%d", value);
  gtk_entry_set_text (GTK_ENTRY (entry), buf);
}

int
entry_channel (GtkWidget *entry)
{
  return channel_from_text (gtk_entry_get_text (GTK_ENTRY (entry)));
}

} // namespace

void
update_entries_from_sliders ()
{
  // Read all three first: the rewrites below may move a slider while they run.
  Rgb c = current_colour ();
  set_entry_channel (state.entry_r, c.r);
  set_entry_channel (state.entry_g, c.g);
  set_entry_channel (state.entry_b, c.b);
}

void
set_sliders_from_colour (gint r, gint g, gint b)
{
  r = clamp_channel (r);
  g = clamp_channel (g);
  b = clamp_channel (b);
  gtk_range_set_value (GTK_RANGE (state.slider_r), r);
  gtk_range_set_value (GTK_RANGE (state.slider_g), g);
  gtk_range_set_value (GTK_RANGE (state.slider_b), b);
  update_entries_from_sliders ();
  update_colour_display ();
}

void
on_slider_changed (GtkRange *, gpointer)
{
  update_entries_from_sliders ();
  update_colour_display ();
}

void
on_entry_changed (GtkEditable *, gpointer)
{
  int r = entry_channel (state.entry_r);
  int g = entry_channel (state.entry_g);
  int b = entry_channel (state.entry_b);
  gtk_range_set_value (GTK_RANGE (state.slider_r), r);
  gtk_range_set_value (GTK_RANGE (state.slider_g), g);
  gtk_range_set_value (GTK_RANGE (state.slider_b), b);
  update_colour_display ();
}

void
on_entry_grab_focus (GtkWidget *entry, gpointer)
{
  // The toolkit selects the text once the focus has moved, and Orca 43 then presents the
  // selection ("128 selected") instead of the entry. So nothing is selected, and the first
  // key that edits replaces the text as typing over the selection did.
  g_signal_stop_emission_by_name (entry, "grab-focus");
  // From the keyboard, or from assistive technology, which sends no event.
  GdkEvent *event = gtk_get_current_event ();
  bool keyboard = !event || event->type == GDK_KEY_PRESS;
  if (event)
    gdk_event_free (event);
  state.entry_to_replace = keyboard ? entry : nullptr;
  gtk_entry_grab_focus_without_selecting (GTK_ENTRY (entry));
}

gboolean
on_entry_key_press (GtkWidget *entry, GdkEventKey *event, gpointer)
{
  // A modifier alone edits nothing yet: Shift before a digit, Control before V.
  if (state.entry_to_replace != entry || event->is_modifier)
    return FALSE;
  state.entry_to_replace = nullptr;
  if (edits_text (event->keyval, event->state))
    gtk_editable_select_region (GTK_EDITABLE (entry), 0, -1);
  return FALSE;
}

gboolean
on_entry_button_press (GtkWidget *, GdkEventButton *, gpointer)
{
  // The pointer places the cursor or the selection that keys then act on.
  state.entry_to_replace = nullptr;
  return FALSE;
}
