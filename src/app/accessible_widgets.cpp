// Widgets that look and behave as GTK's own and tell assistive technology more: a swatch
// button that is checked while its swatch is selected, a slider that says its value once.
#include "app/accessible_widgets.h"

#include <algorithm>
#include <cmath>
#include <gtk/gtk-a11y.h>

#include "app/state.h"
#include "sampler/eyedropper.h"

namespace
{

struct SwatchAccessible
{
  GtkButtonAccessible parent;
  gboolean told_checked; // what assistive technology last heard
};

struct SwatchAccessibleClass
{
  GtkButtonAccessibleClass parent_class;
};

G_DEFINE_TYPE (SwatchAccessible, swatch_accessible, GTK_TYPE_BUTTON_ACCESSIBLE)

bool
is_selected_swatch (GtkWidget *button)
{
  auto &buttons = state.swatch_buttons;
  auto it = std::find (buttons.begin (), buttons.end (), button);
  return it != buttons.end () && int (it - buttons.begin ()) == state.selected_swatch;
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
      if (is_selected_swatch (button))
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
swatch_accessible_init (SwatchAccessible *accessible)
{
  accessible->told_checked = FALSE;
}

struct SwatchButton
{
  GtkButton parent;
};

struct SwatchButtonClass
{
  GtkButtonClass parent_class;
};

G_DEFINE_TYPE (SwatchButton, swatch_button, GTK_TYPE_BUTTON)

void
swatch_button_class_init (SwatchButtonClass *klass)
{
  gtk_widget_class_set_accessible_type (GTK_WIDGET_CLASS (klass), swatch_accessible_get_type ());
}

void
swatch_button_init (SwatchButton *)
{
}

struct ChannelSliderAccessible
{
  GtkScaleAccessible parent;
};

struct ChannelSliderAccessibleClass
{
  GtkScaleAccessibleClass parent_class;
};

G_DEFINE_TYPE (ChannelSliderAccessible, channel_slider_accessible, GTK_TYPE_SCALE_ACCESSIBLE)

const char *
channel_slider_accessible_get_description (AtkObject *object)
{
  // The description as a range has it (the one given, else the tooltip), not the scale's
  // drawn value, which the slider's value already says.
  return ATK_OBJECT_CLASS (g_type_class_peek (GTK_TYPE_RANGE_ACCESSIBLE))->get_description (object);
}

void
channel_slider_accessible_class_init (ChannelSliderAccessibleClass *klass)
{
  ATK_OBJECT_CLASS (klass)->get_description = channel_slider_accessible_get_description;
}

void
channel_slider_accessible_init (ChannelSliderAccessible *)
{
}

struct ChannelSlider
{
  GtkScale parent;
};

struct ChannelSliderClass
{
  GtkScaleClass parent_class;
};

G_DEFINE_TYPE (ChannelSlider, channel_slider, GTK_TYPE_SCALE)

void
channel_slider_class_init (ChannelSliderClass *klass)
{
  gtk_widget_class_set_accessible_type (GTK_WIDGET_CLASS (klass),
                                        channel_slider_accessible_get_type ());
}

void
channel_slider_init (ChannelSlider *)
{
}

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
  gtk_widget_class_set_accessible_type (GTK_WIDGET_CLASS (klass),
                                        eyedropper_accessible_get_type ());
}

void
eyedropper_button_init (EyedropperButton *)
{
}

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

} // namespace

AtkObject *
notice_new (AtkObject *parent)
{
  AtkObject *notice = ATK_OBJECT (g_object_new (notice_get_type (), nullptr));
  atk_object_set_role (notice, ATK_ROLE_NOTIFICATION);
  atk_object_set_parent (notice, parent);
  return notice;
}

GtkWidget *
eyedropper_button_new ()
{
  return GTK_WIDGET (
      g_object_new (eyedropper_button_get_type (), "label", eyedropper_idle_label, nullptr));
}

GtkWidget *
swatch_button_new ()
{
  return GTK_WIDGET (g_object_new (swatch_button_get_type (), nullptr));
}

void
notify_swatch_checked (GtkWidget *button, bool checked)
{
  auto *accessible = G_TYPE_CHECK_INSTANCE_CAST (gtk_widget_get_accessible (button),
                                                 swatch_accessible_get_type (), SwatchAccessible);
  if (bool (accessible->told_checked) == checked)
    return;
  accessible->told_checked = checked;
  atk_object_notify_state_change (ATK_OBJECT (accessible), ATK_STATE_CHECKED, checked);
}

GtkWidget *
channel_slider_new (GtkOrientation orientation, double min, double max, double step)
{
  // The adjustment gtk_scale_new_with_range makes: page step ten steps, no page size; and its
  // digits, none for a whole step.
  GtkAdjustment *adjustment = gtk_adjustment_new (min, min, max, step, 10 * step, 0);
  int digits = (fabs (step) >= 1.0 || step == 0.0) ? 0 : abs (int (floor (log10 (fabs (step)))));
  return GTK_WIDGET (g_object_new (channel_slider_get_type (), "orientation", orientation,
                                   "adjustment", adjustment, "digits", digits, nullptr));
}
