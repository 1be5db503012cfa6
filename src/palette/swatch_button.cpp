// A swatch's button, presented as a radio button that is checked while its swatch is selected.
#include "palette/swatch_button.h"

#include <gtk/gtk-a11y.h>

#include "accessible_text.h"

namespace
{

struct SwatchButton
{
  GtkButton parent;
  gboolean checked;
};

struct SwatchButtonClass
{
  GtkButtonClass parent_class;
};

G_DEFINE_TYPE (SwatchButton, swatch_button, GTK_TYPE_BUTTON)

struct SwatchAccessible
{
  GtkButtonAccessible parent;
};

struct SwatchAccessibleClass
{
  GtkButtonAccessibleClass parent_class;
};

G_DEFINE_TYPE (SwatchAccessible, swatch_accessible, GTK_TYPE_BUTTON_ACCESSIBLE)

SwatchButton *
as_swatch_button (GtkWidget *widget)
{
  return G_TYPE_CHECK_INSTANCE_CAST (widget, swatch_button_get_type (), SwatchButton);
}

void
swatch_accessible_initialize (AtkObject *object, gpointer data)
{
  ATK_OBJECT_CLASS (swatch_accessible_parent_class)->initialize (object, data);
  // One of a group of which one is chosen, as the toolkit's own colour chooser presents its
  // swatches.
  atk_object_set_role (object, ATK_ROLE_RADIO_BUTTON);
}

AtkStateSet *
swatch_accessible_ref_state_set (AtkObject *object)
{
  AtkStateSet *states = ATK_OBJECT_CLASS (swatch_accessible_parent_class)->ref_state_set (object);
  GtkWidget *button = gtk_accessible_get_widget (GTK_ACCESSIBLE (object));
  if (button)
    {
      atk_state_set_add_state (states, ATK_STATE_CHECKABLE);
      if (as_swatch_button (button)->checked)
        atk_state_set_add_state (states, ATK_STATE_CHECKED);
    }
  return states;
}

void
swatch_accessible_class_init (SwatchAccessibleClass *klass)
{
  AtkObjectClass *object_class = ATK_OBJECT_CLASS (klass);
  object_class->initialize = swatch_accessible_initialize;
  object_class->ref_state_set = swatch_accessible_ref_state_set;
}

void
swatch_accessible_init (SwatchAccessible *)
{
}

void
swatch_button_class_init (SwatchButtonClass *klass)
{
  GtkWidgetClass *widget_class = GTK_WIDGET_CLASS (klass);
  gtk_widget_class_set_accessible_type (widget_class, swatch_accessible_get_type ());
  give_kept_texts_to_accessible (widget_class);
}

void
swatch_button_init (SwatchButton *button)
{
  button->checked = FALSE;
}

} // namespace

GtkWidget *
swatch_button_new ()
{
  return GTK_WIDGET (g_object_new (swatch_button_get_type (), nullptr));
}

void
swatch_button_set_checked (GtkWidget *button, bool checked)
{
  SwatchButton *swatch = as_swatch_button (button);
  if (bool (swatch->checked) == checked)
    return;
  swatch->checked = checked;
  if (AtkObject *accessible = made_accessible (button))
    atk_object_notify_state_change (accessible, ATK_STATE_CHECKED, checked);
}
