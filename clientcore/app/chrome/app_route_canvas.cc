#include "clientcore/app/chrome/app_route_canvas.h"

#include "clientcore/core/theme/app_theme.h"

namespace velmora::widgets {

AppRouteCanvas::AppRouteCanvas(Gtk::Widget& child) : ScopeBox(child) { set_app_paintable(true); }

bool AppRouteCanvas::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const theme::Argb background = theme::AppTheme::colorsOf(*this).background;
  cr->set_source_rgba(background.r(), background.g(), background.b(), background.a());
  cr->paint();
  return ScopeBox::on_draw(cr);
}

}  // namespace velmora::widgets
