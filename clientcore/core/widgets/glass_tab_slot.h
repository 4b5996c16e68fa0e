#pragma once

// GlassTabSlot: the place of a header's tab bar that another control may take over for a while (a search
// field opened in the header). While a child is set, the bar is hidden, its state kept, and the child sits in
// a glass capsule inside the slot's padding; without one the bar shows again.
//
// This desktop has no native glass bar, so no bar ever reports a glass rectangle and the capsule always fills
// the padded slot.

#include <gtkmm/box.h>

#include <functional>
#include <string>

#include "clientcore/core/widgets/glass/app_glass_container.h"
#include "clientcore/core/widgets/insets.h"

namespace velmora::widgets {

// The padding of the controls in a glass header: 16 at the start, 16 at the end plus, when the header clears
// the status items, `statusEndClearance` (the width an active status band takes at the end), 8 below.
Insets glassHeaderPadding(double statusEndClearance, bool clearStatusItems = true);
// The same for a header at `widget`: the clearance is the end clearance of the status band above it.
Insets glassHeaderPadding(const Gtk::Widget& widget, bool clearStatusItems = true);

class GlassTabSlot : public Gtk::Box {
 public:
  // `bar`: the tab bar shown while no child is set (a managed widget the slot takes).
  GlassTabSlot(Gtk::Widget& bar, Insets padding = {});

  // Sets (or, with nullptr, removes) the control that takes the bar's place: a managed widget that the slot
  // takes and holds in a capsule; a replaced control is destroyed.
  void setChild(Gtk::Widget* child);
  Gtk::Widget* child() const { return child_; }
  Gtk::Widget& bar() { return bar_; }

 private:
  Gtk::Widget& bar_;
  Insets padding_;
  Gtk::Widget* child_ = nullptr;
  GlassCapsule* capsule_ = nullptr;
};

}  // namespace velmora::widgets
