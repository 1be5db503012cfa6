// The one record of application state.
#include "app/state.h"

AppState state;

void
reset_state ()
{
  for (GtkCssProvider *provider : state.swatch_providers)
    if (provider)
      g_object_unref (provider);
  if (state.preview_provider)
    g_object_unref (state.preview_provider);
  state = AppState ();
}
