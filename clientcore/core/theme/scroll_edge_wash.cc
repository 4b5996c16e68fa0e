/*
 * Paints a vertical gradient in the palette's background colour. Height, theme name and colour are
 * read afresh on each draw, so the widget keeps no copy that could go stale.
 */
#include "clientcore/core/theme/scroll_edge_wash.h"

#include <gtkmm/settings.h>

#include <string>

#include "clientcore/core/theme/app_theme.h"

namespace velmora::theme {

std::array<WashStop, 3> scrollEdgeWashStops(double height, bool highContrast) {
  // A height of 80 puts the middle stop at 60 / 80 = 0.75. Up to 20 px it sits at the top, which
  // avoids a negative offset and a division by zero.
  const double stop = height <= 20 ? 0 : (height - 20) / height;
  return {{{0, highContrast ? 1.0 : 0.97}, {stop, highContrast ? 1.0 : 0.9}, {1, 0}}};
}

ScrollEdgeWash::ScrollEdgeWash() {
  set_can_focus(false);
  set_sensitive(true);
  set_events(Gdk::EventMask(0));  // input passes to what lies below
}

bool ScrollEdgeWash::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double height = get_allocated_height();
  const std::string themeName = get_settings()->property_gtk_theme_name().get_value();
  const bool highContrast = themeName.find("HighContrast") != std::string::npos;
  const Argb background = AppTheme::colorsOf(*this).background;
  auto gradient = Cairo::LinearGradient::create(0, 0, 0, height);
  for (const WashStop& stop : scrollEdgeWashStops(height, highContrast))
    gradient->add_color_stop_rgba(stop.offset, background.r(), background.g(), background.b(), stop.opacity);
  cr->set_source(gradient);
  cr->paint();
  return true;
}

}  // namespace velmora::theme
