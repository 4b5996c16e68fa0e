#pragma once

// RouteErrorPage: what the router shows for a location it cannot show (no such route, a redirect loop, too
// many redirects, an unreadable link): a short notice and the way back to the Build tab. The router's reason
// goes to the log, never to the page: it quotes the location, which may come from outside.

#include <gtkmm/box.h>
#include <gtkmm/button.h>

#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/router/router.h"

namespace velmora {

namespace widgets {
class EmptyState;
}

class RouteErrorPage : public Gtk::Box {
 public:
  RouteErrorPage(const AppLocalizations& texts, engine::Router& router);

  widgets::EmptyState& notice() { return *notice_; }
  // The button that goes to the Build tab.
  Gtk::Button& buildButton() const;

 private:
  widgets::EmptyState* notice_ = nullptr;
};

}  // namespace velmora
