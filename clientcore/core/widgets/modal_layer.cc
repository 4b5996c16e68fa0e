/*
 * Lays a modal's panel over a barrier that fills the layer, either centred or against the bottom
 * edge. The placer given to box_ works out the panel's rectangle through modalPanelRect(), and the
 * opening animation and the drag handlers move the panel only by changing an offset and calling
 * box_.replace(). Presses on the barrier and long downward drags end in handle_.dismiss(), unless
 * heldOpen_ is set.
 */
#include "clientcore/core/widgets/modal_layer.h"

#include <algorithm>
#include <cmath>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/theme/design_tokens.h"

namespace velmora::widgets {

// For a centred panel with inset 24 and maxWidth 560 in a 1000 by 800 layer, the width is 560 and
// the height at most 752. A natural height of 300 then puts it at x 220, y 250.
Gdk::Rectangle modalPanelRect(const ModalPlacement& placement, int layerWidth, int layerHeight,
                              int minimumWidth,
                              const std::function<std::pair<int, int>(int width)>& heightForWidth, int lift) {
  const bool bottom = placement.edge == ModalPlacement::Edge::bottom;
  const int inset = bottom ? 0 : placement.inset;
  int width = std::min(placement.maxWidth, std::max(0, layerWidth - 2 * inset));
  // The minimum wins over both maxWidth and the layer, so x can turn negative: a minimum of 360 in
  // a layer 300 wide gives -30.
  width = std::max(width, minimumWidth);
  double maxHeight = std::max(0, layerHeight - 2 * inset);
  // The factor applies to the full layer height, not to what the insets leave.
  if (placement.maxHeightFactor) maxHeight = std::min(maxHeight, layerHeight * *placement.maxHeightFactor);
  const auto [minimum, natural] = heightForWidth(width);
  const int height = std::max(minimum, std::min(natural, static_cast<int>(std::floor(maxHeight))));
  const int x = (layerWidth - width) / 2;
  // A positive lift pushes a bottom panel down past the layer's edge; a centred one ignores it.
  const int y = bottom ? layerHeight - height + lift : (layerHeight - height) / 2;
  return Gdk::Rectangle(x, y, width, height);
}

ModalLayer::ModalLayer(ModalPlacement placement, Gtk::Widget& panel, bool barrierDismissible,
                       engine::DialogHandle handle)
    : placement_(placement),
      panel_(panel),
      barrierDismissible_(barrierDismissible),
      handle_(handle),
      appear_(*this, Curve::easeOutCubic, [this](double v) {
        // Full opacity comes at two thirds of the way, while a bottom sheet is still sliding: at v
        // = 0.75 a sheet 400 high has 100 left to rise.
        set_opacity(std::min(1.0, v * 1.5));
        if (placement_.edge == ModalPlacement::Edge::bottom) {
          lift_ = static_cast<int>(std::lround((1 - v) * panel_.get_allocated_height()));
          box_.replace();
        }
      }) {
  set_visible_window(true);
  // The panel's own widgets get their events first; the layer sees what they leave unhandled.
  set_above_child(false);
  theme::setCssClass(*this, theme::css::kBarrier);
  add_events(Gdk::BUTTON_PRESS_MASK);
  box_.setPlacer([this](const Gtk::Allocation& area, Gtk::Widget& child) {
    int minimumWidth = 0, naturalWidth = 0;
    child.get_preferred_width(minimumWidth, naturalWidth);
    return modalPanelRect(
        placement_, area.get_width(), area.get_height(), minimumWidth,
        [&child](int width) {
          int minimum = 0, natural = 0;
          child.get_preferred_height_for_width(width, minimum, natural);
          return std::pair{minimum, natural};
        },
        lift_ + dragOffset_);
  });
  box_.add(panel_);
  add(box_);
  panel_.show();
  box_.show();
}

ModalLayer::~ModalLayer() = default;

// The search starts at the widget itself and gives the nearest layer, or null outside one.
ModalLayer* ModalLayer::of(Gtk::Widget& content) {
  for (Gtk::Widget* w = &content; w; w = w->get_parent())
    if (auto* layer = dynamic_cast<ModalLayer*>(w)) return layer;
  return nullptr;
}

bool ModalLayer::on_key_press_event(GdkEventKey* event) {
  // Swallowed here, before the layers above the pages turn it into a close.
  if (heldOpen_ && event->keyval == GDK_KEY_Escape) return true;
  return Gtk::EventBox::on_key_press_event(event);
}

void ModalLayer::on_map() {
  Gtk::EventBox::on_map();
  // Mapping can happen again after a hide, and the opening must not replay then.
  if (opened_) return;
  opened_ = true;
  const auto duration = theme::motionDuration(
      *this, std::chrono::milliseconds(placement_.edge == ModalPlacement::Edge::bottom ? 250 : 150));
  // With no motion the value starts at its end, so the panel is not first placed out of view.
  appear_.set(duration.count() == 0 ? 1.0 : 0.0);
  appear_.run(1.0, duration);
}

bool ModalLayer::on_button_press_event(GdkEventButton* event) {
  // Other buttons and the extra events of a double click are swallowed without closing anything.
  if (event->type != GDK_BUTTON_PRESS || event->button != 1) return true;
  Gtk::Allocation panel = panel_.get_allocation();
  Gtk::Allocation self = get_allocation();
  const int x = static_cast<int>(event->x) + self.get_x();
  const int y = static_cast<int>(event->y) + self.get_y();
  const bool onPanel = x >= panel.get_x() && x < panel.get_x() + panel.get_width() && y >= panel.get_y() &&
                       y < panel.get_y() + panel.get_height();
  if (!onPanel && barrierDismissible_ && !heldOpen_) handle_.dismiss();
  return true;
}

void ModalLayer::addDragHandle(Gtk::Widget& handle) {
  if (placement_.edge != ModalPlacement::Edge::bottom) return;
  auto drag = Gtk::GestureDrag::create(handle);
  drag->set_propagation_phase(Gtk::PHASE_BUBBLE);
  drag->signal_drag_update().connect([this](double, double dy) { dragged(dy); });
  drag->signal_drag_end().connect([this](double, double dy) { released(dy); });
  // GTK does not keep a gesture alive for its widget, so the layer holds the reference.
  drags_.push_back(drag);
}

void ModalLayer::dragged(double dy) {
  // An upward drag counts as zero, so the sheet never leaves the bottom edge.
  dragOffset_ = std::max(0, static_cast<int>(dy));
  box_.replace();
}

void ModalLayer::released(double dy) {
  // More than a quarter of the height closes: a sheet 400 high needs over 100, and exactly 100
  // springs back.
  if (dy > panel_.get_allocated_height() / 4.0 && !heldOpen_) {
    handle_.dismiss();
    // A guard that kept the sheet open leaves it where it sits.
    dragOffset_ = 0;
    box_.replace();
    return;
  }
  dragOffset_ = 0;
  box_.replace();
}

}  // namespace velmora::widgets
