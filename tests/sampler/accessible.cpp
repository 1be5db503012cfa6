// The running program's controls as assistive technology sees them.
#include "accessible.h"

#include <atspi/atspi.h>

#include "desktop.h"

namespace accessible
{

namespace
{

AtspiAccessible *
as_atspi (void *object)
{
  return static_cast<AtspiAccessible *> (object);
}

void
dispatch_pending ()
{
  // Handles only what is already queued and never blocks, so changes reported over the bus are
  // taken in before anything is read.
  while (g_main_context_pending (nullptr))
    g_main_context_iteration (nullptr, FALSE);
}

std::string
take_string (gchar *s)
{
  // Takes ownership of the string. Null, which a failed query gives, becomes empty text, so
  // callers can compare it like any other.
  std::string out = s ? s : "";
  g_free (s);
  return out;
}

AtspiAccessible *
application_of (pid_t pid)
{
  AtspiAccessible *desktop = atspi_get_desktop (0);
  AtspiAccessible *found = nullptr;
  gint n = atspi_accessible_get_child_count (desktop, nullptr);
  for (gint i = 0; i < n && !found; i++)
    {
      // Each child comes with a reference of its own: the match keeps it for the caller, the
      // others drop it at once.
      AtspiAccessible *app = atspi_accessible_get_child_at_index (desktop, i, nullptr);
      if (!app)
        continue;
      if (atspi_accessible_get_process_id (app, nullptr) == guint (pid))
        found = app;
      else
        g_object_unref (app);
    }
  g_object_unref (desktop);
  return found;
}

// Depth first, a node before its children, so the first match in tree order wins. The caller owns
// the reference returned and keeps the one it passed in.
AtspiAccessible *
search (AtspiAccessible *node, const std::string &role, const std::string &name)
{
  if (take_string (atspi_accessible_get_role_name (node, nullptr)) == role
      && take_string (atspi_accessible_get_name (node, nullptr)) == name)
    return static_cast<AtspiAccessible *> (g_object_ref (node));
  gint n = atspi_accessible_get_child_count (node, nullptr);
  for (gint i = 0; i < n; i++)
    {
      AtspiAccessible *child = atspi_accessible_get_child_at_index (node, i, nullptr);
      if (!child)
        continue;
      AtspiAccessible *hit = search (child, role, name);
      // The child can go even when it is the hit itself, because search took a separate reference
      // for its result.
      g_object_unref (child);
      if (hit)
        return hit;
    }
  return nullptr;
}

} // namespace

Control &
Control::operator= (Control &&other) noexcept
{
  // Moving a control onto itself would otherwise release its object and leave it empty.
  if (this != &other)
    {
      if (object)
        g_object_unref (object);
      object = other.object;
      other.object = nullptr;
    }
  return *this;
}

Control::~Control ()
{
  if (object)
    g_object_unref (object);
}

static e2e::Rect
extents_of (void *object, AtspiCoordType coordinates)
{
  e2e::Rect r;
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

e2e::Rect
Control::extents () const
{
  return extents_of (object, ATSPI_COORD_TYPE_SCREEN);
}

e2e::Rect
Control::extents_in_window () const
{
  return extents_of (object, ATSPI_COORD_TYPE_WINDOW);
}

std::string
Control::name () const
{
  dispatch_pending ();
  atspi_accessible_clear_cache (as_atspi (object));
  return take_string (atspi_accessible_get_name (as_atspi (object), nullptr));
}

std::string
Control::text () const
{
  AtspiText *text = atspi_accessible_get_text_iface (as_atspi (object));
  if (!text)
    return "";
  std::string out = take_string (atspi_text_get_text (text, 0, -1, nullptr));
  g_object_unref (text);
  return out;
}

Control
find (pid_t pid, const std::string &role, const std::string &name, int timeout_ms)
{
  static bool started = atspi_init () >= 0;
  (void)started;
  AtspiAccessible *hit = nullptr;
  e2e::wait_until (
      [&] {
        dispatch_pending ();
        AtspiAccessible *app = application_of (pid);
        if (!app)
          return false;
        // Each try looks the program up again and drops its cached tree, so controls added since
        // the last try can be found.
        atspi_accessible_clear_cache (app);
        hit = search (app, role, name);
        g_object_unref (app);
        return hit != nullptr;
      },
      timeout_ms);
  // The Control takes over the reference from search; a null hit after the timeout makes it empty.
  return Control (hit);
}

void
click (const Control &control)
{
  // The position is read at the time of the click: a control at 100,50 sized 80 by 30 is clicked
  // at 140,65.
  e2e::Rect r = control.extents ();
  desk::move_pointer (r.x + r.width / 2, r.y + r.height / 2);
  desk::click_button (1);
}

} // namespace accessible
