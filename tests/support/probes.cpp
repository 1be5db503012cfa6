// Probes on the program's real widgets: signal counts and a watch on style providers.
#include "probes.h"

#include <algorithm>
#include <deque>
#include <dlfcn.h>

#include "app/state.h"
#include "waiting.h"

namespace gui
{

namespace
{

// Swapped, so that the counter comes first whatever the signal's arguments; the result lets
// an event go on to the next handler and is ignored for any other signal.
gboolean
on_emission (gpointer count)
{
  ++*static_cast<int *> (count);
  return FALSE;
}

struct Record
{
  GtkStyleContext *context;
  GtkStyleProvider *provider;
  guint priority;
  std::string css;
  bool before_shown;
  bool finalized;
};

// A deque keeps every record where it is, for the weak references that point at them.
std::deque<Record> &
records ()
{
  static std::deque<Record> all;
  return all;
}

void
on_finalized (gpointer record, GObject *)
{
  static_cast<Record *> (record)->finalized = true;
}

GtkWidget *
widget_of (GtkStyleContext *context, const std::vector<GtkWidget *> &widgets)
{
  for (GtkWidget *w : widgets)
    if (w && gtk_widget_get_style_context (w) == context)
      return w;
  return nullptr;
}

ProviderInstall
install_of (const Record &r, GtkWidget *widget)
{
  return { widget, r.provider, r.priority, r.css, r.before_shown, r.finalized };
}

} // namespace

SignalCounter::SignalCounter (std::initializer_list<GtkWidget *> widgets, const char *signal)
{
  for (GtkWidget *w : widgets)
    ids.emplace_back (w, g_signal_connect_swapped (w, signal, G_CALLBACK (on_emission), &count));
}

SignalCounter::~SignalCounter ()
{
  for (auto [w, id] : ids)
    g_signal_handler_disconnect (w, id);
}

bool
SignalCounter::reaches (int n) const
{
  return desk::wait_until ([this, n] { return count >= n; });
}

ProviderWatch::ProviderWatch (std::vector<GtkWidget *> watched, From from)
    : widgets (std::move (watched)), start (from == From::now ? records ().size () : 0)
{
  if (from == From::process_start)
    return;
  for (GtkWidget *w : widgets)
    for (size_t i = start; i-- > 0;)
      if (records ()[i].context == gtk_widget_get_style_context (w))
        {
          held.push_back (i);
          break;
        }
}

std::vector<ProviderInstall>
ProviderWatch::installs () const
{
  std::vector<size_t> order = held;
  std::sort (order.begin (), order.end ());
  std::vector<ProviderInstall> out;
  for (size_t i : order)
    out.push_back (install_of (records ()[i], widget_of (records ()[i].context, widgets)));
  for (const ProviderInstall &a : added ())
    out.push_back (a);
  return out;
}

std::vector<ProviderInstall>
ProviderWatch::added () const
{
  std::vector<ProviderInstall> out;
  for (size_t i = start; i < records ().size (); i++)
    if (GtkWidget *w = widget_of (records ()[i].context, widgets))
      out.push_back (install_of (records ()[i], w));
  return out;
}

int
finalized_count (const std::vector<ProviderInstall> &installs)
{
  return int (std::count_if (installs.begin (), installs.end (),
                             [] (const ProviderInstall &i) { return i.finalized; }));
}

} // namespace gui

// Sits between the program and the toolkit to record each provider put on a style context;
// the weak reference tells when the provider is finalized.
extern "C" void
gtk_style_context_add_provider (GtkStyleContext *context, GtkStyleProvider *provider,
                                guint priority)
{
  using add_fn = void (*) (GtkStyleContext *, GtkStyleProvider *, guint);
  static add_fn real = reinterpret_cast<add_fn> (dlsym (RTLD_NEXT, __func__));
  std::string css;
  if (GTK_IS_CSS_PROVIDER (provider))
    {
      gchar *text = gtk_css_provider_to_string (GTK_CSS_PROVIDER (provider));
      css = text;
      g_free (text);
    }
  bool before_shown = !state.window || !gtk_widget_get_visible (state.window);
  gui::records ().push_back ({ context, provider, priority, css, before_shown, false });
  g_object_weak_ref (G_OBJECT (provider), gui::on_finalized, &gui::records ().back ());
  real (context, provider, priority);
}
