// The eyedropper's button, whose accessible name is its action rather than its idle label.
#include "sampler/eyedropper_button.h"

#include <gtk/gtk-a11y.h>

#include "accessible_text.h"

namespace
{

struct EyedropperAccessible
{
  GtkButtonAccessible parent;
};

struct EyedropperAccessibleClass
{
  GtkButtonAccessibleClass parent_class;
};

G_DEFINE_TYPE (EyedropperAccessible, eyedropper_accessible, GTK_TYPE_BUTTON_ACCESSIBLE)

const char *
eyedropper_accessible_get_name (AtkObject *object)
{
  // The idle label's emoji and brackets would be read out; while held, its label says so.
  GtkWidget *button = gtk_accessible_get_widget (GTK_ACCESSIBLE (object));
  const char *label = button ? gtk_button_get_label (GTK_BUTTON (button)) : nullptr;
  if (label && g_strcmp0 (label, eyedropper_idle_label) == 0)
    return "Sample colour";
  return ATK_OBJECT_CLASS (eyedropper_accessible_parent_class)->get_name (object);
}

void
eyedropper_accessible_class_init (EyedropperAccessibleClass *klass)
{
  ATK_OBJECT_CLASS (klass)->get_name = eyedropper_accessible_get_name;
}

void
eyedropper_accessible_init (EyedropperAccessible *)
{
}

struct EyedropperButton
{
  GtkButton parent;
};

struct EyedropperButtonClass
{
  GtkButtonClass parent_class;
};

G_DEFINE_TYPE (EyedropperButton, eyedropper_button, GTK_TYPE_BUTTON)

void
eyedropper_button_class_init (EyedropperButtonClass *klass)
{
  GtkWidgetClass *widget_class = GTK_WIDGET_CLASS (klass);
  gtk_widget_class_set_accessible_type (widget_class, eyedropper_accessible_get_type ());
  give_kept_texts_to_accessible (widget_class);
}

void
eyedropper_button_init (EyedropperButton *)
{
}

} // namespace

GtkWidget *
eyedropper_button_new ()
{
  GtkWidget *button = GTK_WIDGET (
      g_object_new (eyedropper_button_get_type (), "label", eyedropper_idle_label, nullptr));
  // Its tooltip is for the mouse only.
  set_accessible_description (button,
                              "Space or Enter takes the colour under the pointer, or from the "
                              "desktop's picker, into the selected swatch. With the mouse, hold "
                              "it down to sample continuously.");
  return button;
}
