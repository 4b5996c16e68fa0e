// The app stores on this desktop: every purchase, plan-change purchase, manage request and restore gives
// the store's "unavailable" answer (or "invalid route") with its message, without a store being asked.

#include "clientcore/features/billing/state/store_adapters.h"

#include <gtest/gtest.h>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "tests/support/run_until_done.h"

namespace velmora::billing {
namespace {

using testing::runUntilDone;

// Runs the Apple and Google Play services and the Apple subscription manager, built without
// arguments, through runUntilDone, and checks the answer each call gives. Where a result has an
// English text, that same result is then passed to its message function, so a wrong kind and a
// wrong wording fail on separate lines. The tests share only the English catalog from this helper;
// each builds its own services.
std::shared_ptr<const AppLocalizations> english() {
  return i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
}

TEST(StoreAdapters, AppleAnswersUnavailableForEveryBuyableRouteAndInvalidOtherwise) {
  AppleIapService apple;
  EXPECT_FALSE(runUntilDone(apple.init()));
  EXPECT_TRUE(apple.pendingApproval().empty());
  struct Case {
    const char* name;
    ChangeRoute route;
    AppleChangeOutcomeKind kind;
    const char* message;
  };
  // The route is judged before availability. A purchase route with a product reads as unavailable,
  // while one with a missing product, another method or a malformed token is invalid. The account
  // token may be absent, but when present it must be a UUID: "abc" turns an otherwise good route
  // into invalidRoute.
  const std::vector<Case> cases{
      {"no token",
       {.method = RouteMethod::storekitPurchase, .productId = "p.bundle.pro.monthly"},
       AppleChangeOutcomeKind::unavailable,
       "In-app purchases aren’t available on this device."},
      {"uuid token",
       {.method = RouteMethod::storekitPurchase,
        .productId = "p.bundle.pro.monthly",
        .appAccountToken = "0F8FAD5B-D9CB-469F-A165-70867728950E"},
       AppleChangeOutcomeKind::unavailable,
       "In-app purchases aren’t available on this device."},
      {"token no uuid",
       {.method = RouteMethod::storekitPurchase,
        .productId = "p.bundle.pro.monthly",
        .appAccountToken = "abc"},
       AppleChangeOutcomeKind::invalidRoute,
       "Couldn’t change your plan. Try again."},
      {"no product",
       {.method = RouteMethod::storekitPurchase},
       AppleChangeOutcomeKind::invalidRoute,
       "Couldn’t change your plan. Try again."},
      {"api route",
       {.method = RouteMethod::api, .productId = "p"},
       AppleChangeOutcomeKind::invalidRoute,
       "Couldn’t change your plan. Try again."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AppleChangeOutcome outcome = runUntilDone(apple.purchaseChangeRoute(c.route, "group-1"));
    EXPECT_EQ(outcome.kind, c.kind);
    // The outcome carries the route's product id even when the route is refused, and an empty
    // string when the route had none, as in the "no product" case.
    EXPECT_EQ(outcome.productId, c.route.productId.value_or(""));
    EXPECT_EQ(appleChangeOutcomeMessage(outcome, *english()),
              (OutcomeMessage{.text = c.message, .tone = OutcomeTone::error}));
  }
  // A direct purchase does not end like a route. It sets storeFailed, so its text is the general
  // App Store error and not the "aren’t available" line checked above.
  const ApplePurchaseResult bought = runUntilDone(apple.purchase("p.credits.10", true));
  EXPECT_EQ(bought, (ApplePurchaseResult{
                        .productId = "p.credits.10", .storeFailed = true, .fromThisPurchase = true}));
  EXPECT_EQ(applePurchaseResultMessage(bought, *english()).text,
            "The App Store reported an error. Try again.");
}

TEST(StoreAdapters, GooglePlayAndTheManagersOpenNothing) {
  GooglePlayBillingService play;
  EXPECT_FALSE(runUntilDone(play.init()));
  const GooglePlayOutcome outcome = runUntilDone(
      play.purchaseChangeRoute({.method = RouteMethod::playBillingFlow, .productId = "bundle_pro"}));
  EXPECT_EQ(outcome.kind, GooglePlayOutcomeKind::unavailable);
  EXPECT_EQ(googlePlayOutcomeMessage(outcome, *english()).text,
            "Google Play billing isn’t available on this device.");
  // The method is right but the product id is missing, so the route is refused as invalid before
  // availability counts.
  EXPECT_EQ(runUntilDone(play.purchaseChangeRoute({.method = RouteMethod::playBillingFlow})).kind,
            GooglePlayOutcomeKind::invalidRoute);

  // The manager gets no URL launcher here, so even a route with the exact subscriptions address
  // ends as unavailable.
  AppleSubscriptionManager manager;
  EXPECT_EQ(runUntilDone(manager.manageRoute({.provider = BillingProvider::apple,
                                              .method = ManageMethod::storeManageUrl,
                                              .url = "https://apps.apple.com/account/subscriptions"})),
            AppleManageResult::unavailable);
  // This route names no provider, and the answer is still unavailable, not notApple.
  EXPECT_EQ(runUntilDone(manager.manageRoute({.method = ManageMethod::storekitManageSheet})),
            AppleManageResult::unavailable);
  // The method is the same as in the first manage call; the Google provider alone turns the answer
  // into notApple.
  EXPECT_EQ(runUntilDone(manager.manageRoute(
                {.provider = BillingProvider::google, .method = ManageMethod::storeManageUrl})),
            AppleManageResult::notApple);
  EXPECT_FALSE(runUntilDone(manager.open()));
}

TEST(StoreAdapters, RestoreAnswersThatTheStoreIsUnavailable) {
  auto apple = std::make_shared<AppleIapService>();
  // A failed restore is told by its verdict alone: no items and no count, just an outcome of kind
  // unavailable.
  const RestoreResult unavailable{.outcome = PurchaseOutcome{.kind = PurchaseOutcomeKind::unavailable}};
  EXPECT_EQ(runUntilDone(apple->restoreEntitlements()), unavailable);
  EXPECT_EQ(restoreSummaryMessage(unavailable, *english()),
            (OutcomeMessage{.text = "Couldn’t restore purchases", .tone = OutcomeTone::error}));
  // The full path joins two sentences, the restore summary and the store's reason. Both are
  // searched for separately, so the test does not fix their order or what stands between them.
  const OutcomeMessage message = runUntilDone(restoreStorePurchases(apple, english()));
  EXPECT_EQ(message.tone, OutcomeTone::error);
  EXPECT_NE(message.text.find("Couldn’t restore purchases"), std::string::npos);
  EXPECT_NE(message.text.find("In-app purchases aren’t available on this device."), std::string::npos);
}

}  // namespace
}  // namespace velmora::billing
