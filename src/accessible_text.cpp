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

void
named_widget_class_init (gpointer klass, gpointer accessible_type)
{
  GtkWidgetClass *widget_class = GTK_WIDGET_CLASS (klass);
  if (accessible_type)
    gtk_widget_class_set_accessible_type (widget_class, GPOINTER_TO_SIZE (accessible_type));
  give_kept_texts_to_accessible (widget_class);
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

GType
named_widget_type (const char *name, GType parent, GType accessible_type)
{
  GTypeQuery query;
  g_type_query (parent, &query);
  GTypeInfo info{};
  info.class_size = guint16 (query.class_size);
  info.class_init = named_widget_class_init;
  info.class_data = GSIZE_TO_POINTER (accessible_type);
  info.instance_size = guint16 (query.instance_size);
  return g_type_register_static (parent, name, &info, GTypeFlags (0));
}

GtkWidget *
named_entry_new ()
{
  static const GType type = named_widget_type ("NamedEntry", GTK_TYPE_ENTRY);
  return GTK_WIDGET (g_object_new (type, nullptr));
}

GtkWidget *
named_button_new_with_label (const char *label)
{
  static const GType type = named_widget_type ("NamedButton", GTK_TYPE_BUTTON);
  return GTK_WIDGET (g_object_new (type, "label", label, nullptr));
}

GtkWidget *
named_drawing_area_new ()
{
  static const GType type = named_widget_type ("NamedDrawingArea", GTK_TYPE_DRAWING_AREA);
  return GTK_WIDGET (g_object_new (type, nullptr));
}
