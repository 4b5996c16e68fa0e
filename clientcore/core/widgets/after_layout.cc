#include "clientcore/core/widgets/after_layout.h"

#include <utility>

namespace velmora::widgets {

bool AfterLayout::laidOut(const Gtk::Widget& widget) {
  return widget.get_mapped() && widget.get_allocation().get_y() >= 0 && widget.get_allocated_width() > 1;
}

void AfterLayout::cancel() {
  // A clock widget that GTK destroyed took its tick callbacks along, and its wrapper, whose member this is,
  // no longer holds it: there is nothing left to remove.
  if (tick_ != 0 && clock_.gobj()) clock_.remove_tick_callback(tick_);
  tick_ = 0;
  target_ = nullptr;
  action_ = nullptr;
}

void AfterLayout::run(std::function<Gtk::Widget*()> target, std::function<void(bool placed)> action,
                      int frames) {
  cancel();
  target_ = std::move(target);
  action_ = std::move(action);
  framesLeft_ = frames;
  tick_ = clock_.add_tick_callback([this](const Glib::RefPtr<Gdk::FrameClock>&) {
    Gtk::Widget* widget = target_ ? target_() : nullptr;
    const bool placed = widget && laidOut(*widget);
    if (widget && !placed && --framesLeft_ > 0) return true;
    // Done: the action may start another wait, so it runs on a moved-out copy.
    tick_ = 0;
    std::function<void(bool)> act = std::move(action_);
    target_ = nullptr;
    action_ = nullptr;
    if (widget && act) act(placed);
    return false;
  });
}

}  // namespace velmora::widgets
