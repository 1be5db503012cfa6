// Accessible names and descriptions that cost nothing until assistive technology asks.
#include "accessible_text.h"

namespace
{

GQuark
quark (const char *name)
{
  return g_quark_from_static_string (name);
}

GQuark
name_quark ()
{
  static const GQuark q = quark ("huevane-accessible-name");
  return q;
}

GQuark
description_quark ()
{
  static const GQuark q = quark ("huevane-accessible-description");
  return q;
}

GQuark
made_quark ()
{
  static const GQuark q = quark ("huevane-accessible-made");
  return q;
}

const char *
kept (GtkWidget *widget, GQuark key)
{
  return static_cast<const char *> (g_object_get_qdata (G_OBJECT (widget), key));
}

void
keep (GtkWidget *widget, GQuark key, const char *text)
{
  g_object_set_qdata_full (G_OBJECT (widget), key, g_strdup (text), g_free);
}

// The get_accessible of every type given give_kept_texts_to_accessible: the accessible its
// parent type makes, given the kept texts once, when it is made.
AtkObject *
get_accessible_with_kept_texts (GtkWidget *widget)
{
  if (AtkObject *made = made_accessible (widget))
    return made;
  GtkWidgetClass *klass = GTK_WIDGET_GET_CLASS (widget);
  while (klass->get_accessible == get_accessible_with_kept_texts)
    klass = GTK_WIDGET_CLASS (g_type_class_peek_parent (klass));
  AtkObject *accessible = klass->get_accessible (widget);
  // The widget holds its accessible as long as it lives.
  g_object_set_qdata (G_OBJECT (widget), made_quark (), accessible);
  if (const char *name = kept (widget, name_quark ()))
    atk_object_set_name (accessible, name);
  if (const char *description = kept (widget, description_quark ()))
    atk_object_set_description (accessible, description);
  return accessible;
}

struct NamedEntry
{
  GtkEntry parent;
};
struct NamedEntryClass
{
  GtkEntryClass parent_class;
};
G_DEFINE_TYPE (NamedEntry, named_entry, GTK_TYPE_ENTRY)
void
named_entry_class_init (NamedEntryClass *klass)
{
  give_kept_texts_to_accessible (GTK_WIDGET_CLASS (klass));
}
void
named_entry_init (NamedEntry *)
{
}

struct NamedButton
{
  GtkButton parent;
};
struct NamedButtonClass
{
  GtkButtonClass parent_class;
};
G_DEFINE_TYPE (NamedButton, named_button, GTK_TYPE_BUTTON)
void
named_button_class_init (NamedButtonClass *klass)
{
  give_kept_texts_to_accessible (GTK_WIDGET_CLASS (klass));
}
void
named_button_init (NamedButton *)
{
}

struct NamedDrawingArea
{
  GtkDrawingArea parent;
};
struct NamedDrawingAreaClass
{
  GtkDrawingAreaClass parent_class;
};
G_DEFINE_TYPE (NamedDrawingArea, named_drawing_area, GTK_TYPE_DRAWING_AREA)
void
named_drawing_area_class_init (NamedDrawingAreaClass *klass)
{
  give_kept_texts_to_accessible (GTK_WIDGET_CLASS (klass));
}
void
named_drawing_area_init (NamedDrawingArea *)
{
}

} // namespace

void
set_accessible_name (GtkWidget *widget, const char *name)
{
  keep (widget, name_quark (), name);
  if (AtkObject *accessible = made_accessible (widget))
    atk_object_set_name (accessible, name);
}

void
set_accessible_description (GtkWidget *widget, const char *description)
{
  if (g_strcmp0 (kept (widget, description_quark ()), description) == 0)
    return;
  keep (widget, description_quark (), description);
  if (AtkObject *accessible = made_accessible (widget))
    atk_object_set_description (accessible, description);
}

AtkObject *
made_accessible (GtkWidget *widget)
{
  return static_cast<AtkObject *> (g_object_get_qdata (G_OBJECT (widget), made_quark ()));
}

void
give_kept_texts_to_accessible (GtkWidgetClass *widget_class)
{
  widget_class->get_accessible = get_accessible_with_kept_texts;
}

GtkWidget *
named_entry_new ()
{
  return GTK_WIDGET (g_object_new (named_entry_get_type (), nullptr));
}

GtkWidget *
named_button_new_with_label (const char *label)
{
  return GTK_WIDGET (g_object_new (named_button_get_type (), "label", label, nullptr));
}

GtkWidget *
named_drawing_area_new ()
{
  return GTK_WIDGET (g_object_new (named_drawing_area_get_type (), nullptr));
}
