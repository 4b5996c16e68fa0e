#pragma once

// AccessibleAction: a tap area around any view that assistive technology sees as one labelled button (with
// its expanded state when given), at least 48 by 48 px, with 12-px rounded hover and press looks. Without a
// tap action it is announced as a disabled button.

#include <gtkmm/box.h>

#include <functional>
#include <optional>
#include <string>

#include "clientcore/core/widgets/tap_target.h"

namespace velmora::widgets {

struct AccessibleActionOptions {
  std::string semanticLabel;
  std::function<void()> onTap;
  std::optional<bool> expanded;
};

class AccessibleAction : public Gtk::Box {
 public:
  AccessibleAction(Gtk::Widget& child, AccessibleActionOptions options);

  void setExpanded(std::optional<bool> expanded) { target_.setExpanded(expanded); }
  TapTarget& target() { return target_; }

 private:
  TapTarget target_;
};

}  // namespace velmora::widgets
