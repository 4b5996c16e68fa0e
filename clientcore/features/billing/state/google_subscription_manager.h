#pragma once

// GoogleSubscriptionManager: where a plan billed by Google Play is managed: Google Play's subscriptions page,
// opened in the browser through the app's URL launcher (the service's link when it names that page on
// Google Play's host, else the default page).
//
//   GoogleManageResult r = co_await manager.manageGroup(&data, "bundle");

#include <memory>
#include <optional>
#include <string>

#include "clientcore/core/models/billing/subscriptions_data.h"
#include "engine/async/task.h"
#include "engine/platform/url_launcher.h"
#include "engine/state/provider.h"

namespace velmora::billing {

enum class GoogleManageResult { opened, unavailable, notGoogle };

class GoogleSubscriptionManager {
 public:
  // No launcher: no page can open (unavailable).
  explicit GoogleSubscriptionManager(std::shared_ptr<engine::platform::UrlLauncher> launcher = nullptr);

  // A Google route (a Play deep link, or no method with provider google) opens the page; others: notGoogle.
  engine::Task<GoogleManageResult> manageRoute(ManageRoute route, std::optional<std::string> productId);
  // The page of `url` when it is Google Play's subscriptions page, else the default page.
  engine::Task<GoogleManageResult> manage(std::optional<std::string> productId,
                                          std::optional<std::string> url);
  // The group's entitled Google subscription: its own route when it has one, else the default page.
  engine::Task<GoogleManageResult> manageGroup(const SubscriptionsData* data, std::string group);

 private:
  std::shared_ptr<engine::platform::UrlLauncher> launcher_;
};

// Built with the app's URL launcher.
extern const engine::Provider<std::shared_ptr<GoogleSubscriptionManager>> googleSubscriptionManagerProvider;

}  // namespace velmora::billing
