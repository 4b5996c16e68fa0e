#pragma once

// The texts and tones of what the app stores and the service answer about store purchases and restores:
// the service's verdict on a store purchase, Google Play's billing errors, StoreKit's purchase errors, a
// purchase that waits for approval, and restoring store purchases (its records, their derived values and
// their texts). Every function is pure over its inputs and the catalog; an unlisted kind falls to the
// general row of its table.
//
//   OutcomeMessage m = purchaseOutcomeMessage({.kind = PurchaseOutcomeKind::refunded}, catalog, "en");
//   // "This purchase was refunded." (error)

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/api/billing_formats.h"
#include "clientcore/core/utils/utc_instant.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::billing {

// The refund of a purchase the service did not accept.
enum class PurchaseRefund { pending, completed };

enum class PurchaseOutcomeKind {
  activated,
  scheduled,
  creditsAdded,
  alreadyCredited,
  superseded,
  inactive,
  ownedElsewhere,
  proofPending,
  acknowledgementPending,
  awaitingServer,
  notAttributable,
  refunded,
  otherAccount,
  testPurchaseRefused,
  underReview,
  rejected,
  crossPlatform,
  accountReview,
  refused,
  fulfillmentPending,
  unavailable,
};

// The service's verdict on a store purchase.
struct PurchaseOutcome {
  PurchaseOutcomeKind kind = PurchaseOutcomeKind::unavailable;
  std::optional<std::string> reason;
  std::optional<utils::UtcInstant> effectiveAt;
  std::optional<PurchaseRefund> refund;
  bool operator==(const PurchaseOutcome&) const = default;
};

// The Play Billing response codes other than success and user cancellation.
enum class GooglePlayStoreError {
  serviceTimeout,
  featureNotSupported,
  serviceDisconnected,
  serviceUnavailable,
  billingUnavailable,
  itemUnavailable,
  developerError,
  error,
  itemAlreadyOwned,
  itemNotOwned,
  networkError,
};

// `changeApplied`: the purchase changed an existing plan. `planName` names a scheduled change's plan.
OutcomeMessage purchaseOutcomeMessage(const PurchaseOutcome& outcome, const AppLocalizations& catalog,
                                      std::string_view localeName, bool changeApplied = false,
                                      std::optional<std::string> planName = std::nullopt);
// The verdict's awaiting-server text; without a verdict, that the purchase is still being fulfilled.
std::string awaitingServerText(const std::optional<PurchaseOutcome>& outcome,
                               const AppLocalizations& catalog);
std::string googlePlayStoreErrorMessage(GooglePlayStoreError error, const AppLocalizations& catalog);
// StoreKit's purchase error kinds by their position in the store's list (0 to 11; later ones: unavailable).
std::string storeKitPurchaseErrorMessage(int position, const AppLocalizations& catalog);
// A purchase waiting for approval: a credit pack (no plan) or a plan.
std::string applePendingApprovalMessage(std::string_view productId, const AppLocalizations& catalog);

enum class RestoreItemStatus {
  restored,
  nothing,
  expired,
  ownedElsewhere,
  superseded,
  pending,
  review,
  rejected,
  failed
};
enum class RestoreSummary { restored, nothingToRestore, ownedElsewhere, rejected, failed };

struct RestoreItemResult {
  std::int64_t index = 0;
  std::string productId;
  std::optional<RestoreItemStatus> status;
  std::optional<std::string> group;
  std::optional<std::string> code;
  std::optional<utils::UtcInstant> expiresAt;
  std::optional<std::string> packId;
  // Set when the item repeats another: neither counted as restored nor listed.
  std::optional<std::int64_t> duplicateOf;
  std::optional<PurchaseRefund> refund;

  // The status is absent, failed, pending, review or rejected.
  bool isFailure() const;
  // Rejected with the code "purchase_rejected".
  bool purchaseRejected() const;
  bool operator==(const RestoreItemResult&) const = default;
};

struct RestoreResult {
  // What the service counted as restored.
  std::int64_t restored = 0;
  std::vector<RestoreItemResult> results;
  std::optional<bool> complete;
  // The overall verdict.
  std::optional<PurchaseOutcome> outcome;

  // The larger of `restored` and the restored items that repeat no other.
  std::int64_t restoredCount() const;
  // Worth trying again later: the verdict is still pending somewhere, or an item is.
  bool retryable() const;
  RestoreSummary summary() const;
  bool operator==(const RestoreResult&) const = default;
};

// What Google Play's restore answered: the result, a store error, and how many purchases are still pending.
struct GoogleRestoreOutcome {
  RestoreResult result;
  std::optional<GooglePlayStoreError> storeError;
  std::int64_t pendingCount = 0;
  bool operator==(const GoogleRestoreOutcome&) const = default;
};

OutcomeMessage restoreSummaryMessage(const RestoreResult& result, const AppLocalizations& catalog);
OutcomeMessage googleRestoreMessage(const GoogleRestoreOutcome& outcome, const AppLocalizations& catalog);
std::string restoreItemStatusLabel(std::optional<RestoreItemStatus> status, const AppLocalizations& catalog);
// The item's plan, else "Credit pack" for a pack, else "Purchase".
std::string restoreItemTitle(const RestoreItemResult& item, const AppLocalizations& catalog);

}  // namespace velmora::billing
