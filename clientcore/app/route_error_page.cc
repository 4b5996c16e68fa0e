/*
 * Builds the error notice inside a width limit, a scrollable centring widget and the background,
 * with one action that leads back to the Build tab.
 */
#include "clientcore/app/route_error_page.h"

#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/empty_state.h"
#include "clientcore/core/widgets/page_frame.h"

namespace velmora {

RouteErrorPage::RouteErrorPage(const AppLocalizations& texts, engine::Router& router)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  widgets::setAutomationId(*this, "route.error");
  // The action keeps a reference to the router, which must therefore outlive the page.
  notice_ = Gtk::make_managed<widgets::EmptyState>(
      widgets::EmptyStateOptions{.title = texts.coreErrorUnexpected(),
                                 .actionLabel = texts.navigationBuild(),
                                 .onAction = [&router] { router.go(routes::build); },
                                 .padding = widgets::Insets::all(24)});
  auto* content =
      Gtk::make_managed<widgets::ConstrainedContent>(*notice_, widgets::ConstrainedContent::kPageWidth);
  auto* centred = Gtk::make_managed<widgets::ScrollableCenter>(*content);
  pack_start(*Gtk::make_managed<widgets::GradientBackground>(*centred), Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

// Dereferences the notice's action without a check, so it relies on the label and action given in
// the constructor.
Gtk::Button& RouteErrorPage::buildButton() const { return *notice_->primaryAction(); }

}  // namespace velmora
