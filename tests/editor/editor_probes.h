// Probes the editor's tests attach to the real widgets: signal counters and a watch on the
// preview's style providers. Each removes what it attached when it goes out of scope.
#pragma once

#include <glib.h>
#include <gtk/gtk.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/state.h"
#include "colour.h"

namespace probe
{

// Counts the emissions of one signal on some widgets.
class SignalCounter
{
public:
  SignalCounter (std::initializer_list<GtkWidget *> widgets, const char *signal)
  {
    for (GtkWidget *w : widgets)
      ids.emplace_back (w, g_signal_connect (w, signal, G_CALLBACK (on_emission), &count));
  }
  ~SignalCounter ()
  {
    for (auto [w, id] : ids)
      g_signal_handler_disconnect (w, id);
  }
  SignalCounter (const SignalCounter &) = delete;
  SignalCounter &operator= (const SignalCounter &) = delete;

  int count = 0;

private:
  static void
  on_emission (GObject *, gpointer count)
  {
    ++*static_cast<int *> (count);
  }
  std::vector<std::pair<GtkWidget *, gulong>> ids;
};

// Follows every provider that state.preview_provider holds, with a weak reference on each.
// The program refreshes the preview at the end of each of its slider and entry handlers, so
// handlers of the watch connected after the program's see every provider it installs, also
// inside nested chains; observe () looks once more after a direct call.
class ProviderWatch
{
public:
  ProviderWatch ()
  {
    for (GtkWidget *s : { state.slider_r, state.slider_g, state.slider_b })
      ids.emplace_back (s, g_signal_connect (s, "value-changed", G_CALLBACK (on_refresh), this));
    for (GtkWidget *e : { state.entry_r, state.entry_g, state.entry_b })
      ids.emplace_back (e, g_signal_connect (e, "changed", G_CALLBACK (on_refresh), this));
    observe ();
  }
  ~ProviderWatch ()
  {
    for (auto [w, id] : ids)
      g_signal_handler_disconnect (w, id);
    for (auto &seen : providers)
      if (!seen->finalized)
        {
          g_object_set_data (G_OBJECT (seen->provider), mark, nullptr);
          g_object_weak_unref (G_OBJECT (seen->provider), on_finalized, seen.get ());
        }
  }
  ProviderWatch (const ProviderWatch &) = delete;
  ProviderWatch &operator= (const ProviderWatch &) = delete;

  void
  observe ()
  {
    GtkCssProvider *p = state.preview_provider;
    // A mark on the object itself: a new provider may reuse a finalized one's address.
    if (!p || g_object_get_data (G_OBJECT (p), mark) == this)
      return;
    g_object_set_data (G_OBJECT (p), mark, this);
    providers.push_back (std::make_unique<Seen> (Seen{ p, false }));
    g_object_weak_ref (G_OBJECT (p), on_finalized, providers.back ().get ());
  }

  int
  seen () const
  {
    return static_cast<int> (providers.size ());
  }

  int
  finalized () const
  {
    int n = 0;
    for (auto &seen : providers)
      n += seen->finalized;
    return n;
  }

  // The provider seen last, if it has not been finalized.
  GtkCssProvider *
  last_alive () const
  {
    if (providers.empty () || providers.back ()->finalized)
      return nullptr;
    return providers.back ()->provider;
  }

private:
  struct Seen
  {
    GtkCssProvider *provider;
    bool finalized;
  };
  static constexpr const char *mark = "editor-test-provider-watch";

  static void
  on_refresh (GObject *, gpointer self)
  {
    static_cast<ProviderWatch *> (self)->observe ();
  }
  static void
  on_finalized (gpointer seen, GObject *)
  {
    static_cast<Seen *> (seen)->finalized = true;
  }

  std::vector<std::pair<GtkWidget *, gulong>> ids;
  std::vector<std::unique_ptr<Seen>> providers;
};

} // namespace probe
