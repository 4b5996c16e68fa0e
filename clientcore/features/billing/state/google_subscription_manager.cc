/*
 * Opens Google Play's subscriptions page for a plan and reports the outcome as a value. A group's
 * subscription is tried by its own route first, and each path that opens something ends in manage,
 * which chooses the page and launches it. The answer notGoogle comes from the routing steps before
 * that; manage itself answers opened or unavailable.
 */
#include "clientcore/features/billing/state/google_subscription_manager.h"

#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/features/billing/state/store_manage_links.h"
#include "clientcore/features/billing/state/store_product_ids.h"
#include "engine/async/settle.h"

namespace velmora::billing {

namespace {

constexpr std::string_view kStore = "GooglePlay";

}  // namespace

const engine::Provider<std::shared_ptr<GoogleSubscriptionManager>> googleSubscriptionManagerProvider{
    "googleSubscriptionManagerProvider", [](engine::Ref& ref) {
      return std::make_shared<GoogleSubscriptionManager>(ref.watch(urlLauncherProvider));
    }};

GoogleSubscriptionManager::GoogleSubscriptionManager(std::shared_ptr<engine::platform::UrlLauncher> launcher)
    : launcher_(std::move(launcher)) {}

engine::Task<GoogleManageResult> GoogleSubscriptionManager::manageRoute(
    ManageRoute route, std::optional<std::string> productId) {
  // With playDeepLink the provider may be absent, but a provider other than google still refuses
  // the route. Without a method the provider must be google, so a route with neither is notGoogle.
  const bool google = (route.method == ManageMethod::playDeepLink ||
                       (!route.method && route.provider == BillingProvider::google)) &&
                      (!route.provider || route.provider == BillingProvider::google);
  if (!google) co_return GoogleManageResult::notGoogle;
  engine::Task<GoogleManageResult> managing = manage(std::move(productId), route.url);
  co_return co_await std::move(managing);
}

engine::Task<GoogleManageResult> GoogleSubscriptionManager::manage(std::optional<std::string>,
                                                                   std::optional<std::string> url) {
  std::optional<std::string> page = googlePlayManageUrl(url);
  if (!page) {
    // Only a link that was given and refused is logged; having no link is an ordinary case.
    if (url) devInfo("The Google Play link is not the subscriptions page; the default page opens", kStore);
    page = googlePlayManageSubscriptionsUri();
  }
  if (!launcher_ || !launcher_->canLaunch(*page)) co_return GoogleManageResult::unavailable;
  engine::Task<void> launching = launcher_->launch(*page);
  // settle turns a failed launch into an outcome to inspect, so the caller gets unavailable
  // instead of an exception.
  const engine::JobOutcome<void> launched = co_await engine::settle(std::move(launching));
  if (launched.failed()) {
    devWarn("Google Play's subscriptions page did not open", kStore);
    co_return GoogleManageResult::unavailable;
  }
  co_return GoogleManageResult::opened;
}

engine::Task<GoogleManageResult> GoogleSubscriptionManager::manageGroup(const SubscriptionsData* data,
                                                                        std::string group) {
  // Null data and a group without an entitled subscription both end as notGoogle, like a
  // subscription of another platform.
  const ProfileSubscription* subscription = data ? data->entitled(group) : nullptr;
  if (!subscription || subscription->platform != "google") co_return GoogleManageResult::notGoogle;
  const std::optional<std::string> productId = googleProductIdForPlan(group, subscription->planId);
  if (subscription->manage && subscription->manage->method != ManageMethod::managedOnOtherPlatform) {
    engine::Task<GoogleManageResult> routing = manageRoute(*subscription->manage, productId);
    const GoogleManageResult routed = co_await std::move(routing);
    // A route that is not Google's falls through to the default page, because the subscription
    // itself was found to be Google's above. An unavailable result is returned at once, with no
    // second attempt.
    if (routed != GoogleManageResult::notGoogle) co_return routed;
  }
  engine::Task<GoogleManageResult> managing = manage(productId, std::nullopt);
  co_return co_await std::move(managing);
}

}  // namespace velmora::billing
