/*
 * Answers store requests without contacting a store, then words those answers for the user. Each
 * service method is a coroutine that finishes with a fixed or route-dependent result, and the
 * message functions turn that result into an error text. A restore asks init first and goes on to
 * the entitlements only when that answers true. The Apple service comes from a provider that is
 * registered for the account resets.
 */
#include "clientcore/features/billing/state/store_adapters.h"

#include <regex>

#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/features/billing/state/plan_change_handover.h"

namespace velmora::billing {

namespace {

constexpr std::string_view kStore = "AppleIap";

OutcomeMessage error(const std::string& text) { return {.text = text, .tone = OutcomeTone::error}; }

// An absent token passes, but a present empty one does not. The hex groups of 8, 4, 4, 4 and 12
// digits plus four hyphens make 36 characters, and the size test comes first so that other lengths
// never reach the regex.
bool uuidOrAbsent(const std::optional<std::string>& token) {
  if (!token) return true;
  static const std::regex uuid(
      "^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$");
  return token->size() == 36 && std::regex_match(*token, uuid);
}

}  // namespace

const engine::Provider<std::shared_ptr<AppleIapService>> appleIapServiceProvider{
    "appleIapServiceProvider", [](engine::Ref&) { return std::make_shared<AppleIapService>(); }};

// Account-bound store state belongs in this list; the Apple service, for one, holds the product
// ids waiting for approval.
void registerStoreResets(UserScopedResets& resets) {
  resets.add(UserScopeSlot::numbersAndFeeds, {appleIapServiceProvider, planChangeHandOverProvider});
}

engine::Task<bool> AppleIapService::init() { co_return kSupported; }

// `consumable` only picks the log text. The result leaves success false and sets storeFailed,
// which applePurchaseResultMessage tests before anything else.
engine::Task<ApplePurchaseResult> AppleIapService::purchase(std::string productId, bool consumable) {
  devInfo(consumable ? "An App Store credit purchase was asked for; the App Store is not on this desktop"
                     : "An App Store purchase was asked for; the App Store is not on this desktop",
          kStore);
  co_return ApplePurchaseResult{
      .productId = std::move(productId), .storeFailed = true, .fromThisPurchase = true};
}

// The route is checked although nothing can be bought, so a malformed one is told apart from a
// missing store. A storekitPurchase route with a product id and no token gives unavailable; the
// same route with the token "abc" gives invalidRoute. The product id is passed back in both cases,
// empty when the route has none.
engine::Task<AppleChangeOutcome> AppleIapService::purchaseChangeRoute(ChangeRoute route,
                                                                      std::optional<std::string>) {
  const bool buyable = route.method == RouteMethod::storekitPurchase && route.productId &&
                       !route.productId->empty() && uuidOrAbsent(route.appAccountToken);
  co_return AppleChangeOutcome{
      .kind = buyable ? AppleChangeOutcomeKind::unavailable : AppleChangeOutcomeKind::invalidRoute,
      .productId = route.productId.value_or("")};
}

engine::Task<RestoreResult> AppleIapService::restoreEntitlements() {
  co_return RestoreResult{.outcome = PurchaseOutcome{.kind = PurchaseOutcomeKind::unavailable}};
}

engine::Task<bool> GooglePlayBillingService::init() { co_return kSupported; }

engine::Task<GooglePlayOutcome> GooglePlayBillingService::purchaseChangeRoute(ChangeRoute route) {
  const bool buyable =
      route.method == RouteMethod::playBillingFlow && route.productId && !route.productId->empty();
  co_return GooglePlayOutcome{
      .kind = buyable ? GooglePlayOutcomeKind::unavailable : GooglePlayOutcomeKind::invalidRoute,
      .productId = route.productId.value_or("")};
}

// The default branch words every other kind as a store error, even immediate or scheduled, so an
// adapter that starts to give such a kind needs a case of its own here.
OutcomeMessage appleChangeOutcomeMessage(const AppleChangeOutcome& outcome, const AppLocalizations& t) {
  switch (outcome.kind) {
    case AppleChangeOutcomeKind::unavailable:
      return error(t.profileScreenStoreKitUnavailable());
    case AppleChangeOutcomeKind::invalidRoute:
      return error(t.planChangeFailed());
    default:
      return error(t.iapPurchaseUpdatesError());
  }
}

OutcomeMessage googlePlayOutcomeMessage(const GooglePlayOutcome& outcome, const AppLocalizations& t) {
  switch (outcome.kind) {
    case GooglePlayOutcomeKind::unavailable:
      return error(t.planChangeGooglePlayUnavailable());
    case GooglePlayOutcomeKind::invalidRoute:
      return error(t.planChangeFailed());
    default:
      return error(t.planChangeGooglePlayError());
  }
}

// Meant for purchases that did not succeed: success, cancelled and pendingApproval are not looked
// at, and a result with neither storeFailed nor notConfirmed gets the general failure text.
OutcomeMessage applePurchaseResultMessage(const ApplePurchaseResult& result, const AppLocalizations& t) {
  if (result.storeFailed) return error(t.iapPurchaseUpdatesError());
  if (result.notConfirmed) return error(t.iapPurchaseNotConfirmed());
  return error(t.iapPurchaseFailed());
}

// Both pointers are taken by value, so the service and the texts outlive each suspension; neither
// may be null.
engine::Task<OutcomeMessage> restoreStorePurchases(std::shared_ptr<AppleIapService> apple,
                                                   std::shared_ptr<const AppLocalizations> catalog) {
  engine::Task<bool> starting = apple->init();
  if (!co_await std::move(starting)) {
    devInfo("Restore purchases: the App Store is not on this desktop", kStore);
    co_return error(catalog->coreErrorUtilsErrorWithPrefix(catalog->iapRestoreFailed(),
                                                           catalog->profileScreenStoreKitUnavailable()));
  }
  engine::Task<RestoreResult> restoring = apple->restoreEntitlements();
  const RestoreResult result = co_await std::move(restoring);
  co_return restoreSummaryMessage(result, *catalog);
}

}  // namespace velmora::billing
