#include "clientcore/app/route_placeholder_page.h"

#include "clientcore/core/navigation/back_navigation.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_page_header.h"
#include "clientcore/core/widgets/page_frame.h"

namespace velmora {

RoutePlaceholderPage::RoutePlaceholderPage(const AppLocalizations& texts, std::string screenName,
                                           RouteContext context)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), screenName_(std::move(screenName)), context_(std::move(context)) {
  widgets::setAutomationId(*this, "route.placeholder." + screenName_);
  back_ = Gtk::make_managed<widgets::AppBackButton>(
      texts, widgets::AppBackButtonOptions{.onPressed = [this] { BackNavigation::popOrGo(context_); }});
  auto* title = Gtk::make_managed<Gtk::Label>(screenName_);
  auto* header = Gtk::make_managed<widgets::AppPageHeader>(
      texts, widgets::AppPageHeaderOptions{.title = title, .leading = back_, .localBack = true});
  pack_start(*header, Gtk::PACK_SHRINK);
  auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  pack_start(*Gtk::make_managed<widgets::GradientBackground>(*body), Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

}  // namespace velmora
