#pragma once

// NotificationsPermissionScreen ("/onboarding/notifications"): a first-run page that invites the user to
// allow notifications and then completes the first run. On this desktop notifications count as allowed when
// a notification server answers on the session bus. The buttons appear once the first answer is known (at
// most 2 s; a failure or the limit counts as not allowed and is logged): allowed shows Continue, not allowed
// shows Continue (which asks again) and Not now. Continue and Not now mark the first run completed on the
// service and then locally, and open "/build"; a failed save keeps the page with the retry snackbar.

#include <memory>
#include <optional>

#include "clientcore/core/navigation/route_context.h"
#include "clientcore/core/views/onboarding_page_kit.h"
#include "engine/async/alive_token.h"
#include "engine/state/provider_container.h"

namespace velmora::onboarding {

class NotificationsPermissionScreen : public widgets::ConsentPage {
 public:
  NotificationsPermissionScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                                engine::ProviderContainer& container);

 private:
  void render();
  engine::Task<void> checkFirst();
  engine::Task<void> request();
  engine::Task<void> finish();

  std::shared_ptr<const AppLocalizations> texts_;
  RouteContext context_;
  engine::ProviderContainer& container_;
  std::optional<bool> granted_;
  bool busy_ = false;
  Gtk::Box* status_ = nullptr;
  widgets::BusyButton* continue_ = nullptr;
  widgets::BusyButton* notNow_ = nullptr;
  engine::AliveToken alive_;
};

}  // namespace velmora::onboarding
