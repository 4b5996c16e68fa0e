#pragma once

// AppleSubscriptionManager: where a plan billed by the App Store is managed. The native manage sheet is not
// on this desktop; the App Store's subscriptions page opens in the browser through the app's URL launcher
// (the service's link when it names that page on the App Store's host, else the default page).
//
//   AppleManageResult r = co_await manager.manageRoute(plan.manage.value_or(ManageRoute{}));
//   if (r != AppleManageResult::url) notify(catalog.iapManageSubscriptionUnavailable());

#include <memory>

#include "clientcore/core/models/billing/subscription_parts.h"
#include "engine/async/task.h"
#include "engine/platform/url_launcher.h"
#include "engine/state/provider.h"

namespace velmora::billing {

// What opening the App Store's subscription management gave.
enum class AppleManageResult { sheet, url, unavailable, notApple };

class AppleSubscriptionManager {
 public:
  // No launcher: no page can open (unavailable).
  explicit AppleSubscriptionManager(std::shared_ptr<engine::platform::UrlLauncher> launcher = nullptr);

  // The subscriptions page for a page route of Apple's, the native sheet for a sheet route (unavailable
  // here), notApple for any other route.
  engine::Task<AppleManageResult> manageRoute(ManageRoute route);
  // The native manage sheet: unavailable on this desktop.
  engine::Task<AppleManageResult> manage();
  // manage(), true when it showed something.
  engine::Task<bool> open();

 private:
  engine::Task<AppleManageResult> openPage(std::optional<std::string> url);

  std::shared_ptr<engine::platform::UrlLauncher> launcher_;
};

// Built with the app's URL launcher.
extern const engine::Provider<std::shared_ptr<AppleSubscriptionManager>> appleSubscriptionManagerProvider;

}  // namespace velmora::billing
