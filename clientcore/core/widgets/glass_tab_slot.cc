#include "clientcore/core/widgets/glass_tab_slot.h"

#include <cmath>

#include "clientcore/core/widgets/chrome_top_margin.h"

namespace velmora::widgets {

Insets glassHeaderPadding(double statusEndClearance, bool clearStatusItems) {
  const double clearance = clearStatusItems && statusEndClearance > 0 ? statusEndClearance : 0;
  return Insets{16, 0, 16 + static_cast<int>(std::lround(clearance)), 8};
}

Insets glassHeaderPadding(const Gtk::Widget& widget, bool clearStatusItems) {
  return glassHeaderPadding(StatusBand::endClearanceOf(widget), clearStatusItems);
}

GlassTabSlot::GlassTabSlot(Gtk::Widget& bar, Insets padding)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), bar_(bar), padding_(padding) {
  pack_start(bar_, Gtk::PACK_SHRINK);
  // The slot alone decides when the bar shows, whatever shows the page around it.
  bar_.show_all();
  bar_.set_no_show_all(true);
}

void GlassTabSlot::setChild(Gtk::Widget* child) {
  if (child == child_) return;
  if (capsule_) {
    // The capsule goes with the child it holds.
    remove(*capsule_);
    delete capsule_;
    capsule_ = nullptr;
  }
  child_ = child;
  if (!child_) {
    bar_.show();
    return;
  }
  // The bar stays built, only hidden, so it comes back as it was.
  bar_.hide();
  capsule_ = Gtk::make_managed<GlassCapsule>(*child_);
  applyInsets(*capsule_, padding_);
  capsule_->set_vexpand(false);
  pack_start(*capsule_, Gtk::PACK_SHRINK);
  capsule_->show_all();
}

}  // namespace velmora::widgets
