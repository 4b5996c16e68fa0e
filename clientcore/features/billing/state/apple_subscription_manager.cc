/*
 * Decides how a manage route can be opened for an App Store plan and reports the outcome as an
 * AppleManageResult. manageRoute sends page routes to openPage, which uses the launcher, and sheet
 * routes to manage, which has no sheet to show here.
 */
#include "clientcore/features/billing/state/apple_subscription_manager.h"

#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/features/billing/state/store_manage_links.h"
#include "engine/async/settle.h"

namespace velmora::billing {

namespace {

constexpr std::string_view kStore = "AppleIap";

}  // namespace

const engine::Provider<std::shared_ptr<AppleSubscriptionManager>> appleSubscriptionManagerProvider{
    "appleSubscriptionManagerProvider", [](engine::Ref& ref) {
      return std::make_shared<AppleSubscriptionManager>(ref.watch(urlLauncherProvider));
    }};

AppleSubscriptionManager::AppleSubscriptionManager(std::shared_ptr<engine::platform::UrlLauncher> launcher)
    : launcher_(std::move(launcher)) {}

// Takes the route by value so that the coroutine owns its copy while suspended.
engine::Task<AppleManageResult> AppleSubscriptionManager::manageRoute(ManageRoute route) {
  const bool apple = route.provider == BillingProvider::apple;
  if (route.method == ManageMethod::storeManageUrl) {
    if (!apple) co_return AppleManageResult::notApple;
    engine::Task<AppleManageResult> opening = openPage(route.url);
    co_return co_await std::move(opening);
  }
  // An Apple route without a method counts as a sheet route; without a provider too, it ends as
  // notApple.
  const bool sheet = route.method == ManageMethod::storekitManageSheet || (!route.method && apple);
  // A sheet method may lack a provider, but one naming another provider is refused.
  if (sheet && (apple || !route.provider)) {
    engine::Task<AppleManageResult> managing = manage();
    co_return co_await std::move(managing);
  }
  co_return AppleManageResult::notApple;
}

engine::Task<AppleManageResult> AppleSubscriptionManager::manage() {
  co_return AppleManageResult::unavailable;
}

engine::Task<bool> AppleSubscriptionManager::open() {
  engine::Task<AppleManageResult> managing = manage();
  const AppleManageResult result = co_await std::move(managing);
  // No fallback to the page: while manage gives unavailable, this is false.
  co_return result == AppleManageResult::sheet || result == AppleManageResult::url;
}

engine::Task<AppleManageResult> AppleSubscriptionManager::openPage(std::optional<std::string> url) {
  const std::string page = appleSubscriptionsPageUrl(url);
  // Logs only a replaced link; a missing one takes the default silently.
  if (url && page != *url)
    devInfo("The App Store link is not the subscriptions page; the default page opens", kStore);
  if (!launcher_ || !launcher_->canLaunch(page)) co_return AppleManageResult::unavailable;
  engine::Task<void> launching = launcher_->launch(page);
  // settle turns a failed launch into an outcome, so callers get unavailable instead of an
  // exception.
  const engine::JobOutcome<void> launched = co_await engine::settle(std::move(launching));
  if (launched.failed()) {
    devWarn("The App Store's subscriptions page did not open", kStore);
    co_return AppleManageResult::unavailable;
  }
  co_return AppleManageResult::url;
}

}  // namespace velmora::billing
