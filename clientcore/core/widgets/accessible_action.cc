/*
 * Puts the child into a TapTarget that carries the button role, the label, the expanded state and
 * the tap handler, and fills the box with it.
 */
#include "clientcore/core/widgets/accessible_action.h"

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/accessibility.h"

namespace velmora::widgets {

AccessibleAction::AccessibleAction(Gtk::Widget& child, AccessibleActionOptions options)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL) {
  theme::setCssClass(target_, theme::css::kAccessibleAction);
  target_.set_size_request(48, 48);
  target_.add(child);
  target_.setRole(TapTarget::Role::button);
  target_.setReportsEnabled(true);
  target_.setExpanded(options.expanded);
  target_.setOnTap(options.onTap);
  // An empty std::function converts to false, so the handler given at construction decides this.
  target_.setEnabled(static_cast<bool>(options.onTap));
  setAccessibleName(target_, options.semanticLabel);
  pack_start(target_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

}  // namespace velmora::widgets
