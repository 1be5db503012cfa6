// A channel's slider, whose accessible says its value once.
#include "editor/channel_slider.h"

#include <cmath>
#include <cstdlib>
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
  GtkWidgetClass *widget_class = GTK_WIDGET_CLASS (klass);
  gtk_widget_class_set_accessible_type (widget_class, channel_slider_accessible_get_type ());
  give_kept_texts_to_accessible (widget_class);
}

void
channel_slider_init (ChannelSlider *)
{
}

} // namespace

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
