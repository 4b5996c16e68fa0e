#include "clientcore/app/route_placeholder_page.h"

#include "clientcore/app/unbuilt_screens.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/navigation/back_navigation.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_page_header.h"
#include "clientcore/core/widgets/page_frame.h"

namespace velmora {

RoutePlaceholderPage::RoutePlaceholderPage(const AppLocalizations& texts, ScreenKey screen,
                                           RouteContext context)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), screenName_(screen.name()), context_(std::move(context)) {
  // A screen named "DevicesScreen" gets the id "route.placeholder.DevicesScreen".
  widgets::setAutomationId(*this, "route.placeholder." + screenName_);
  const UnbuiltScreen* unbuilt = findUnbuiltScreen(screen);
  if (!unbuilt) {
    // A built screen whose feature did not register it: the app's name stands in for its title.
    devWarn("A screen without a builder is not on the list of unbuilt screens", "Routes",
            {{"screen", screenName_}});
  }
  // The entry stores its title as a pointer to a member function of the texts, called here on the
  // current ones.
  title_ = Gtk::make_managed<Gtk::Label>(unbuilt ? (texts.*(unbuilt->title))() : texts.appTitle());
  title_->set_xalign(0);
  title_->set_ellipsize(Pango::ELLIPSIZE_END);
  widgets::markHeading(*title_);
  // A screen missing from the list counts as an ordinary page, so it still gets a way back.
  const bool tabRoot = unbuilt && unbuilt->tabRoot;
  if (!tabRoot) {
    // On a tab root back_ stays null, and the header below receives that null as its leading
    // widget. The callback uses the page's own context_, not the constructor's argument.
    back_ = Gtk::make_managed<widgets::AppBackButton>(
        texts, widgets::AppBackButtonOptions{.onPressed = [this] { BackNavigation::popOrGo(context_); }});
    widgets::setAutomationId(*back_, "route.placeholder.back");
  }
  auto* header = Gtk::make_managed<widgets::AppPageHeader>(
      texts, widgets::AppPageHeaderOptions{
                 .title = title_, .leading = back_, .showBack = !tabRoot, .localBack = !tabRoot});
  pack_start(*header, Gtk::PACK_SHRINK);
  // The note lines up with the title above it.
  const int start = widgets::AppPageHeader::metadataStartInset(*this, !tabRoot, !tabRoot);
  notice_ = Gtk::make_managed<widgets::EmptyState>(widgets::EmptyStateOptions{
      .title = texts.workflowUnavailable(), .padding = widgets::Insets{start, 16, 24, 24}});
  auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  body->pack_start(*notice_, Gtk::PACK_SHRINK);
  pack_start(*Gtk::make_managed<widgets::GradientBackground>(*body), Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

}  // namespace velmora
