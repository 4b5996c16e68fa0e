#pragma once

// AppRouteCanvas: the route's background, the palette's background colour behind the routed stack. (The
// status icons' overlay style it would also set has no counterpart in a desktop window.)

#include "clientcore/core/widgets/chrome_top_margin.h"

namespace velmora::widgets {

class AppRouteCanvas : public ScopeBox {
 public:
  explicit AppRouteCanvas(Gtk::Widget& child);

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
};

}  // namespace velmora::widgets
