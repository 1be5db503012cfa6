// Announcements: a notification for assistive technology alone, child of the window's
// accessible, that is never drawn. Orca 43 speaks a notification when it comes to be showing.
#include "announce.h"

#include <gtk/gtk.h>

#include "app/state.h"

namespace
{

struct Notice
{
  AtkObject parent;
};

struct NoticeClass
{
  AtkObjectClass parent_class;
};

G_DEFINE_TYPE (Notice, notice, ATK_TYPE_OBJECT)

AtkStateSet *
notice_ref_state_set (AtkObject *object)
{
  AtkStateSet *states = ATK_OBJECT_CLASS (notice_parent_class)->ref_state_set (object);
  // A screen reader passes over an object that is in no state at all.
  atk_state_set_add_state (states, ATK_STATE_VISIBLE);
  atk_state_set_add_state (states, ATK_STATE_SHOWING);
  return states;
}

void
notice_class_init (NoticeClass *klass)
{
  ATK_OBJECT_CLASS (klass)->ref_state_set = notice_ref_state_set;
}

void
notice_init (Notice *)
{
}

// Made at the first announcement.
AtkObject *notice = nullptr;

} // namespace

void
announce (const std::string &text)
{
  if (!notice)
    {
      notice = ATK_OBJECT (g_object_new (notice_get_type (), nullptr));
      atk_object_set_role (notice, ATK_ROLE_NOTIFICATION);
      atk_object_set_parent (notice, gtk_widget_get_accessible (state.window));
    }
  atk_object_set_name (notice, text.c_str ());
  atk_object_notify_state_change (notice, ATK_STATE_SHOWING, TRUE);
}
