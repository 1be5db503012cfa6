// A channel's slider, whose accessible says its value once.
#include "editor/channel_slider.h"

#include <gtk/gtk-a11y.h>

#include "accessible_text.h"

namespace
{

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

} // namespace

GtkWidget *
channel_slider_new ()
{
  // The adjustment gtk_scale_new_with_range (0, 255, 1) makes: page step ten steps, no page size.
  GtkAdjustment *adjustment = gtk_adjustment_new (0, 0, 255, 1, 10, 0);
  static const GType type
      = named_widget_type ("ChannelSlider", GTK_TYPE_SCALE, channel_slider_accessible_get_type ());
  return GTK_WIDGET (g_object_new (type, "orientation", GTK_ORIENTATION_HORIZONTAL, "adjustment",
                                   adjustment, nullptr));
}
