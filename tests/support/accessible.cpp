// A program's controls as assistive technology meets them over the accessibility bus.
#include "accessible.h"

#include <atspi/atspi.h>

#include "display.h"
#include "waiting.h"

namespace desk
{

namespace
{

// Finds and drives another process's controls over the accessibility bus through libatspi. A
// lookup goes from process id to application object, then walks the tree below it depth first;
// find_accessible repeats both steps until a node matches or time runs out. An Accessible owns one
// reference to its node, and its methods fetch the interface they need, use it and release it.
// Where a control lacks that interface they return a default value or false. Errors are not
// collected, as nullptr is passed wherever libatspi would fill in a GError.
AtspiAccessible *
as_atspi (void *object)
{
  return static_cast<AtspiAccessible *> (object);
}

void
start ()
{
  // A static initialiser runs once, so atspi_init is called on the first lookup and not again.
  static bool started = atspi_init () >= 0;
  (void)started;
}

// Handles the events already queued on the default main context and returns when none is left;
// FALSE keeps an iteration from blocking.
void
dispatch_pending ()
{
  while (g_main_context_pending (nullptr))
    g_main_context_iteration (nullptr, FALSE);
}

// Takes ownership of s: the text is copied before g_free releases it. A null s gives an empty
// string, so callers need no check of their own.
std::string
take_string (gchar *s)
{
  std::string out = s ? s : "";
  g_free (s);
  return out;
}

// Compares the process id of each application on the desktop with pid. The caller owns the
// returned reference and must unref it; null means that no application matched.
AtspiAccessible *
application_of (pid_t pid)
{
  start ();
  dispatch_pending ();
  AtspiAccessible *desktop = atspi_get_desktop (0);
  AtspiAccessible *found = nullptr;
  gint n = atspi_accessible_get_child_count (desktop, nullptr);
  for (gint i = 0; i < n && !found; i++)
    {
      AtspiAccessible *app = atspi_accessible_get_child_at_index (desktop, i, nullptr);
      if (!app)
        continue;
      // The matching child keeps its reference, which passes to the caller; the others are
      // released here. Setting found also ends the loop.
      if (atspi_accessible_get_process_id (app, nullptr) == guint (pid))
        found = app;
      else
        g_object_unref (app);
    }
  g_object_unref (desktop);
  if (found)
    atspi_accessible_clear_cache (found);
  return found;
}

// Calls visit for the node and everything below it, depth first, until it returns true;
// true if it did.
template <typename Visit>
bool
walk (AtspiAccessible *node, Visit &visit)
{
  // The node is visited before its children are counted, so a match high in the tree saves the bus
  // calls for everything below it.
  if (visit (node))
    return true;
  gint n = atspi_accessible_get_child_count (node, nullptr);
  for (gint i = 0; i < n; i++)
    {
      AtspiAccessible *child = atspi_accessible_get_child_at_index (node, i, nullptr);
      if (!child)
        continue;
      bool stop = walk (child, visit);
      // The walk releases each child once its subtree is done, so a visitor that wants to keep a
      // node must take its own reference.
      g_object_unref (child);
      if (stop)
        return true;
    }
  return false;
}

Rect
extents_of (void *object, AtspiCoordType coordinates)
{
  Rect r;
  AtspiComponent *component = atspi_accessible_get_component_iface (as_atspi (object));
  if (!component)
    return r;
  AtspiRect *a = atspi_component_get_extents (component, coordinates, nullptr);
  if (a)
    {
      r = { a->x, a->y, a->width, a->height };
      g_free (a);
    }
  g_object_unref (component);
  return r;
}

bool
has_state (void *object, AtspiStateType which)
{
  AtspiStateSet *states = atspi_accessible_get_state_set (as_atspi (object));
  bool has = states && atspi_state_set_contains (states, which);
  if (states)
    g_object_unref (states);
  return has;
}

} // namespace

Accessible &
Accessible::operator= (Accessible &&other) noexcept
{
  if (this != &other)
    {
      // The old reference goes first, and other is emptied below, so that exactly one Accessible
      // releases the object. The self-assignment check keeps this from releasing the object still
      // in use.
      if (object)
        g_object_unref (object);
      object = other.object;
      other.object = nullptr;
    }
  return *this;
}

Accessible::~Accessible ()
{
  if (object)
    g_object_unref (object);
}

std::string
Accessible::role () const
{
  return take_string (atspi_accessible_get_role_name (as_atspi (object), nullptr));
}

std::string
Accessible::name () const
{
  dispatch_pending ();
  // Without this, libatspi could answer from its cache with a name the program has since changed.
  atspi_accessible_clear_cache (as_atspi (object));
  return take_string (atspi_accessible_get_name (as_atspi (object), nullptr));
}

std::string
Accessible::description () const
{
  dispatch_pending ();
  atspi_accessible_clear_cache (as_atspi (object));
  return take_string (atspi_accessible_get_description (as_atspi (object), nullptr));
}

Rect
Accessible::extents () const
{
  return extents_of (object, ATSPI_COORD_TYPE_SCREEN);
}

Rect
Accessible::extents_in_window () const
{
  return extents_of (object, ATSPI_COORD_TYPE_WINDOW);
}

bool
Accessible::showing () const
{
  return has_state (object, ATSPI_STATE_SHOWING);
}

bool
Accessible::checked () const
{
  dispatch_pending ();
  atspi_accessible_clear_cache (as_atspi (object));
  return has_state (object, ATSPI_STATE_CHECKED);
}

bool
Accessible::editable () const
{
  return has_state (object, ATSPI_STATE_EDITABLE);
}

std::string
Accessible::text () const
{
  AtspiText *text = atspi_accessible_get_text_iface (as_atspi (object));
  if (!text)
    return "";
  // An end offset of -1 stands for the end of the text.
  std::string out = take_string (atspi_text_get_text (text, 0, -1, nullptr));
  g_object_unref (text);
  return out;
}

bool
Accessible::set_text (const std::string &text) const
{
  AtspiEditableText *e = atspi_accessible_get_editable_text_iface (as_atspi (object));
  if (!e)
    return false;
  bool done = atspi_editable_text_set_text_contents (e, text.c_str (), nullptr);
  g_object_unref (e);
  return done;
}

Accessible::Value
Accessible::value () const
{
  Value v;
  AtspiValue *value = atspi_accessible_get_value_iface (as_atspi (object));
  if (!value)
    return v;
  v = { atspi_value_get_minimum_value (value, nullptr),
        atspi_value_get_maximum_value (value, nullptr),
        atspi_value_get_current_value (value, nullptr) };
  g_object_unref (value);
  return v;
}

bool
Accessible::set_value (double v) const
{
  AtspiValue *value = atspi_accessible_get_value_iface (as_atspi (object));
  if (!value)
    return false;
  bool done = atspi_value_set_current_value (value, v, nullptr);
  g_object_unref (value);
  return done;
}

std::vector<std::string>
Accessible::actions () const
{
  std::vector<std::string> names;
  AtspiAction *action = atspi_accessible_get_action_iface (as_atspi (object));
  if (!action)
    return names;
  gint n = atspi_action_get_n_actions (action, nullptr);
  // A missing name is stored as an empty string and not skipped, so a position in the result is
  // also the index that do_action takes.
  for (gint i = 0; i < n; i++)
    names.push_back (take_string (atspi_action_get_action_name (action, i, nullptr)));
  g_object_unref (action);
  return names;
}

bool
Accessible::do_action (int index) const
{
  AtspiAction *action = atspi_accessible_get_action_iface (as_atspi (object));
  if (!action)
    return false;
  bool done = atspi_action_do_action (action, index, nullptr);
  g_object_unref (action);
  return done;
}

std::vector<Accessible>
accessibles_of (pid_t pid)
{
  std::vector<Accessible> all;
  AtspiAccessible *app = application_of (pid);
  if (!app)
    return all;
  auto keep = [&all] (AtspiAccessible *node) {
    // The new Accessible gets a reference of its own, as the walk drops its one afterwards.
    // Returning false carries the walk on through the whole tree.
    all.emplace_back (g_object_ref (node));
    return false;
  };
  walk (app, keep);
  g_object_unref (app);
  return all;
}

Accessible
find_accessible (pid_t pid, const std::string &role, const std::string &name, int timeout_ms)
{
  AtspiAccessible *hit = nullptr;
  wait_until (
      [&] {
        // Each attempt looks the application up again, so the process may join the bus or build
        // its controls while the wait is running.
        AtspiAccessible *app = application_of (pid);
        if (!app)
          return false;
        auto match = [&] (AtspiAccessible *node) {
          if (take_string (atspi_accessible_get_role_name (node, nullptr)) != role
              || take_string (atspi_accessible_get_name (node, nullptr)) != name)
            return false;
          // This reference outlives the walk and passes to the returned Accessible. After a
          // timeout hit is still null, which gives an empty one.
          hit = static_cast<AtspiAccessible *> (g_object_ref (node));
          return true;
        };
        walk (app, match);
        g_object_unref (app);
        return hit != nullptr;
      },
      timeout_ms, "a " + role + " named \"" + name + "\" on the accessibility bus");
  return Accessible (hit);
}

bool
focus (const Accessible &control)
{
  AtspiAccessible *a = static_cast<AtspiAccessible *> (control.object);
  AtspiComponent *component = a ? atspi_accessible_get_component_iface (a) : nullptr;
  if (!component)
    return false;
  atspi_component_grab_focus (component, nullptr);
  g_object_unref (component);
  // The grab's own result is not used; success is judged by the control's state, fetched anew on
  // each attempt.
  return wait_until ([&] {
    AtspiStateSet *states = atspi_accessible_get_state_set (a);
    bool focused = states && atspi_state_set_contains (states, ATSPI_STATE_FOCUSED);
    if (states)
      g_object_unref (states);
    return focused;
  });
}

} // namespace desk
