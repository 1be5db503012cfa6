// Picking through the desktop's own colour picker, where the screen cannot be read back.
#include "sampler/portal_pick.h"

#include <libportal-gtk3/portal-gtk3.h>
#include <utility>

#include "app/state.h"
#include "editor/channels.h"
#include "sampler/eyedropper.h"
#include "sampler/picked_colour.h"

namespace
{

XdpPortal *portal = nullptr;

void
end_pick ()
{
  g_clear_object (&state.pending_pick);
  gtk_button_set_label (GTK_BUTTON (state.eyedropper_button), eyedropper_idle_label);
}

void
on_colour_picked (GObject *source, GAsyncResult *result, gpointer user_data)
{
  GCancellable *pick = G_CANCELLABLE (user_data);
  GError *error = nullptr;
  GVariant *colour = xdp_portal_pick_color_finish (XDP_PORTAL (source), result, &error);
  g_clear_error (&error);
  // A pick closed by a press or by the window's end has already left the eyedropper idle.
  bool current = pick == state.pending_pick;
  g_object_unref (pick);
  if (!current)
    {
      if (colour)
        g_variant_unref (colour);
      return;
    }
  if (colour && g_variant_is_of_type (colour, G_VARIANT_TYPE ("(ddd)")))
    {
      double red, green, blue;
      g_variant_get (colour, "(ddd)", &red, &green, &blue);
      Rgb c = colour_from_picked (red, green, blue);
      set_sliders_from_colour (c.r, c.g, c.b);
      store_in_selected_swatch ();
    }
  if (colour)
    g_variant_unref (colour);
  end_pick ();
}

} // namespace

void
start_portal_pick ()
{
  gtk_button_set_label (GTK_BUTTON (state.eyedropper_button), eyedropper_sampling_label);
  if (!portal)
    {
      // The portal is reached over the session bus, which the library takes for granted.
      GDBusConnection *bus = g_bus_get_sync (G_BUS_TYPE_SESSION, nullptr, nullptr);
      if (!bus)
        {
          end_pick ();
          return;
        }
      g_object_unref (bus);
      portal = xdp_portal_new ();
    }
  state.pending_pick = g_cancellable_new ();
  XdpParent *parent = xdp_parent_new_gtk (GTK_WINDOW (state.window));
  xdp_portal_pick_color (portal, parent, state.pending_pick, on_colour_picked,
                         g_object_ref (state.pending_pick));
  xdp_parent_free (parent);
}

void
cancel_portal_pick ()
{
  GCancellable *pick = std::exchange (state.pending_pick, nullptr);
  if (pick)
    {
      g_cancellable_cancel (pick);
      g_object_unref (pick);
    }
  gtk_button_set_label (GTK_BUTTON (state.eyedropper_button), eyedropper_idle_label);
}

void
on_window_destroy (GtkWidget *, gpointer)
{
  // The pick is left to the portal, which closes a request when its caller leaves the bus;
  // closing it here would have the library drop its hold on a window already gone.
  g_clear_object (&state.pending_pick);
}
