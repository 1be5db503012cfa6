// Probes that gui tests attach to the program's real widgets: a count of a signal's emissions,
// and a watch on the style providers put on widgets. Each takes off what it attached when it
// goes out of scope.
#pragma once

#include <gtk/gtk.h>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace gui
{

// Counts the emissions of one signal on some widgets. Its handler runs after the program's
// (connected later) and lets the emission go on: for an event signal it is reached only when
// the program's handlers let the event through (returned FALSE).
class SignalCounter
{
public:
  SignalCounter (std::initializer_list<GtkWidget *> widgets, const char *signal);
  ~SignalCounter ();
  SignalCounter (const SignalCounter &) = delete;
  SignalCounter &operator= (const SignalCounter &) = delete;

  // Waits, letting the toolkit run, until n emissions have come; false if they did not.
  bool reaches (int n) const;

  int count = 0;

private:
  std::vector<std::pair<GtkWidget *, gulong>> ids;
};

// One style provider put on a widget's own style context.
struct ProviderInstall
{
  GtkWidget *widget;
  GtkStyleProvider *provider;
  guint priority;
  std::string css;   // the sheet as the toolkit read it
  bool before_shown; // put there before the program's window was first shown
  bool finalized;    // the provider is gone
};

// Every provider put on the style context of the watched widgets, as it is put there: every
// call of gtk_style_context_add_provider in the test process passes through the driver, from
// the first one of activate on.
class ProviderWatch
{
public:
  enum class From
  {
    now,           // the provider each widget holds now, then every later one
    process_start, // every one since the test process began
  };
  ProviderWatch (std::vector<GtkWidget *> widgets, From from = From::now);

  // In the order they were put there; with From::now, the provider each widget held when the
  // watch began comes first.
  std::vector<ProviderInstall> installs () const;
  // Only those put there since the watch began.
  std::vector<ProviderInstall> added () const;

private:
  std::vector<GtkWidget *> widgets;
  size_t start;
  std::vector<size_t> held; // the installs the widgets held when the watch began
};

// How many of the installs are finalized.
int finalized_count (const std::vector<ProviderInstall> &installs);

} // namespace gui
