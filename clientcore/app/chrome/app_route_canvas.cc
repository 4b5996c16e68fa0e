#include "clientcore/app/chrome/app_route_canvas.h"

#include "clientcore/core/theme/app_theme.h"

namespace velmora::widgets {

AppRouteCanvas::AppRouteCanvas(Gtk::Widget& child) : ScopeBox(child) { set_app_paintable(true); }

bool AppRouteCanvas::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const theme::Argb background = theme::AppTheme::colorsOf(*this).background;
  cr->set_source_rgba(background.r(), background.g(), background.b(), background.a());
  // Only its own area: the clip of a canvas reaches as far as its page's shadows do, and a paint of all of it
  // would cover the title bar above.
  cr->rectangle(0, 0, get_allocated_width(), get_allocated_height());
  cr->fill();
  return ScopeBox::on_draw(cr);
}

}  // namespace velmora::widgets
