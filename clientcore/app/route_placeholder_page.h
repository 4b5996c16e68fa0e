#pragma once

// RoutePlaceholderPage: what a route shows until its screen is built: a page header titled with the screen's
// name and a back button that runs the shared back action (BackNavigation::popOrGo) of the page, over the
// page background. The page's widget name is "route.placeholder." followed by the screen's name, so tests and
// assistive technology tell the pages apart.

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <string>

#include "clientcore/core/navigation/route_context.h"
#include "clientcore/core/widgets/app_back_button.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora {

class RoutePlaceholderPage : public Gtk::Box {
 public:
  RoutePlaceholderPage(const AppLocalizations& texts, std::string screenName, RouteContext context);

  const std::string& screenName() const { return screenName_; }
  const RouteContext& context() const { return context_; }
  widgets::AppBackButton& backButton() { return *back_; }

 private:
  std::string screenName_;
  RouteContext context_;
  widgets::AppBackButton* back_ = nullptr;
};

}  // namespace velmora
