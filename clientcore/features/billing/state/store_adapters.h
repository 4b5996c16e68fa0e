#pragma once

// The app stores on this desktop: neither the App Store nor Google Play can be used here, so their adapters
// only give the answers a store gives when it cannot be reached. A purchase, a plan-change purchase and a
// restore answer "unavailable" (or "invalid route" for a route that names no buyable product) without any
// store call. Plans, number rentals and credit packs are bought through Stripe's hosted checkout instead;
// what a plan billed by a store offers here is its store's subscriptions page (AppleSubscriptionManager,
// GoogleSubscriptionManager).
//
//   std::shared_ptr<AppleIapService> apple = container.read(appleIapServiceProvider);
//   AppleChangeOutcome outcome = co_await apple->purchaseChangeRoute(route, groupId);   // unavailable
//   OutcomeMessage text = appleChangeOutcomeMessage(outcome, catalog);
//
// The messages below word every answer these adapters give; the store's other answers never reach this
// build.

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "clientcore/core/api/billing_formats.h"
#include "clientcore/core/auth/user_scoped_resets.h"
#include "clientcore/core/models/billing/subscriptions_data.h"
#include "clientcore/features/billing/state/apple_subscription_manager.h"
#include "clientcore/features/billing/state/store_messages.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/task.h"
#include "engine/state/provider.h"

namespace velmora::billing {

// The App Store's answer to a plan change purchase; this build gives only storeError, invalidRoute and
// unavailable.
enum class AppleChangeOutcomeKind {
  immediate,
  scheduled,
  pending,
  superseded,
  proofPending,
  verificationPending,
  cancelled,
  refusedBeforePayment,
  verdictReceived,
  staleTransaction,
  storeError,
  invalidRoute,
  unavailable,
};

struct AppleChangeOutcome {
  AppleChangeOutcomeKind kind = AppleChangeOutcomeKind::unavailable;
  std::string productId;
  bool operator==(const AppleChangeOutcome&) const = default;
};

// The answer of one App Store purchase.
struct ApplePurchaseResult {
  bool success = false;
  std::string productId;
  bool notConfirmed = false;
  bool storeFailed = false;
  bool refusedBeforePayment = false;
  std::optional<std::string> reason;
  bool cancelled = false;
  bool pendingApproval = false;
  bool fromThisPurchase = false;
  bool operator==(const ApplePurchaseResult&) const = default;
};

// Google Play's answer to a purchase; this build gives only invalidRoute and unavailable.
enum class GooglePlayOutcomeKind {
  immediate,
  scheduled,
  creditsAdded,
  pending,
  verificationPending,
  cancelled,
  refusedBeforePayment,
  verdictReceived,
  currentMissing,
  currentAmbiguous,
  acknowledgementPending,
  alreadySubscribed,
  productUnavailable,
  storeError,
  invalidRoute,
  inProgress,
  timedOut,
  unavailable,
  startFailed,
  updateRequired,
};

struct GooglePlayOutcome {
  GooglePlayOutcomeKind kind = GooglePlayOutcomeKind::unavailable;
  std::string productId;
  bool operator==(const GooglePlayOutcome&) const = default;
};

class AppleIapService {
 public:
  // False: the App Store cannot be used on this desktop.
  static constexpr bool kSupported = false;

  // Whether the store is ready: never on this build.
  engine::Task<bool> init();
  // A plan or pack purchase: the store failed, for this very purchase.
  engine::Task<ApplePurchaseResult> purchase(std::string productId, bool consumable);
  // A plan change's store purchase: unavailable for a buyable route (storekit purchase with a product id and
  // an account token that is absent or a UUID), invalid otherwise.
  engine::Task<AppleChangeOutcome> purchaseChangeRoute(ChangeRoute route, std::optional<std::string> groupId);
  // Nothing restored, with the overall verdict that the store is unavailable.
  engine::Task<RestoreResult> restoreEntitlements();
  // The product ids waiting for approval: always none here.
  const std::set<std::string>& pendingApproval() const { return pendingApproval_; }

 private:
  std::set<std::string> pendingApproval_;
};

class GooglePlayBillingService {
 public:
  static constexpr bool kSupported = false;
  engine::Task<bool> init();
  // Unavailable for a Play billing route with a product id, invalid otherwise.
  engine::Task<GooglePlayOutcome> purchaseChangeRoute(ChangeRoute route);
};

// One per signed-in account (in the numbersAndFeeds slot of the resets).
extern const engine::Provider<std::shared_ptr<AppleIapService>> appleIapServiceProvider;

void registerStoreResets(UserScopedResets& resets);

// The texts of the answers above.
OutcomeMessage appleChangeOutcomeMessage(const AppleChangeOutcome& outcome, const AppLocalizations& catalog);
OutcomeMessage googlePlayOutcomeMessage(const GooglePlayOutcome& outcome, const AppLocalizations& catalog);
OutcomeMessage applePurchaseResultMessage(const ApplePurchaseResult& result, const AppLocalizations& catalog);

// Restores the store purchases of the account: the App Store does not start here, so the answer is the
// error "Couldn’t restore purchases" with the store's unavailable text.
engine::Task<OutcomeMessage> restoreStorePurchases(std::shared_ptr<AppleIapService> apple,
                                                   std::shared_ptr<const AppLocalizations> catalog);

}  // namespace velmora::billing
