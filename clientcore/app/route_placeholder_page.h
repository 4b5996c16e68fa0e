#pragma once

// RoutePlaceholderPage: what a route shows until its screen is built: a page header titled with the screen's
// catalog title (unbuilt_screens.h) and a short note that the screen is not available yet, over the page
// background. A page has a back button that runs the shared back action (BackNavigation::popOrGo); a tab root
// has none, there being nothing to go back to. The page's widget name is "route.placeholder." followed by the
// screen's name, so tests and assistive technology tell the pages apart; the name is never shown.

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <string>

#include "clientcore/core/navigation/route_context.h"
#include "clientcore/core/navigation/screen_key.h"
#include "clientcore/core/widgets/app_back_button.h"
#include "clientcore/core/widgets/empty_state.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora {

class RoutePlaceholderPage : public Gtk::Box {
 public:
  RoutePlaceholderPage(const AppLocalizations& texts, ScreenKey screen, RouteContext context);

  const std::string& screenName() const { return screenName_; }
  const RouteContext& context() const { return context_; }
  // The title the header shows.
  std::string title() const { return title_->get_text(); }
  // Null on a tab root.
  widgets::AppBackButton* backButton() { return back_; }
  widgets::EmptyState& notice() { return *notice_; }

 private:
  std::string screenName_;
  RouteContext context_;
  Gtk::Label* title_ = nullptr;
  widgets::AppBackButton* back_ = nullptr;
  widgets::EmptyState* notice_ = nullptr;
};

}  // namespace velmora
