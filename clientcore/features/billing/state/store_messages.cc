/*
 * Maps purchase verdicts, store errors and restore results to catalog texts, with a tone wherever
 * an OutcomeMessage is returned. Single purchases go through one switch from kind to text.
 * Restores take two stages: RestoreResult first reduces its items and overall verdict to one
 * RestoreSummary, and restoreSummaryMessage then words it, asking the result again for its count,
 * its retryability and its refunds. The Google Play path puts store errors and pending purchases
 * ahead of that summary. Nothing here keeps state, so calls may come in any order.
 */
#include "clientcore/features/billing/state/store_messages.h"

#include <algorithm>

#include "clientcore/features/billing/state/store_product_ids.h"

namespace velmora::billing {

namespace {

OutcomeMessage tone(std::string text, OutcomeTone tone) { return {.text = std::move(text), .tone = tone}; }
OutcomeMessage error(std::string text) { return tone(std::move(text), OutcomeTone::error); }
OutcomeMessage info(std::string text) { return tone(std::move(text), OutcomeTone::info); }
OutcomeMessage success(std::string text) { return tone(std::move(text), OutcomeTone::success); }

// A refund that is still pending counts the same as a completed one; only an absent refund selects
// the no-refund texts.
bool refunding(const std::optional<PurchaseRefund>& refund) { return refund.has_value(); }

}  // namespace

// Looks at the reason alone and never at the kind. An absent reason compares unequal to the
// string, so it gives the pending text just as an absent verdict does.
std::string awaitingServerText(const std::optional<PurchaseOutcome>& outcome, const AppLocalizations& t) {
  if (outcome && outcome->reason == "subscription_reconciliation_required") return t.planChangeUnderReview();
  return t.planChangeFulfillmentPending();
}

OutcomeMessage purchaseOutcomeMessage(const PurchaseOutcome& outcome, const AppLocalizations& t,
                                      std::string_view localeName, bool changeApplied,
                                      std::optional<std::string> planName) {
  using K = PurchaseOutcomeKind;
  // The switch has no default. Kinds that break out share the return below it, so a
  // default-constructed outcome, whose kind is unavailable, reads as an info message that
  // fulfillment is pending.
  switch (outcome.kind) {
    case K::activated:
      return success(changeApplied ? t.planChangeApplied() : t.iapSubscriptionActivated());
    // The plan name is moved out here, which is fine because no other case reads it.
    case K::scheduled:
      return success(
          scheduledChangeText(t, outcome.effectiveAt, localeName, std::nullopt, std::move(planName)));
    case K::creditsAdded:
      return success(t.iapPurchaseComplete());
    // Shares its text with creditsAdded; only the tone tells the two apart, info here and success
    // there.
    case K::alreadyCredited:
      return info(t.iapPurchaseComplete());
    case K::superseded:
      return info(t.planChangeSuperseded());
    case K::inactive:
      return error(t.planChangeInactive());
    case K::ownedElsewhere:
    case K::otherAccount:
      return error(t.planChangeOwnedElsewhere());
    case K::proofPending:
      return info(t.planChangeProofPending());
    case K::acknowledgementPending:
      return info(t.planChangeAcknowledgementPending());
    case K::awaitingServer:
      return info(awaitingServerText(outcome, t));
    case K::notAttributable:
      return error(t.planChangeNotAttributable());
    case K::refunded:
      return error(t.planChangeRefunded());
    case K::testPurchaseRefused:
      return error(t.planChangeTestPurchaseNotAllowed());
    case K::underReview:
      return info(t.planChangeUnderReview());
    // Both texts are errors; the refund only decides which wording is used.
    case K::rejected:
      return error(refunding(outcome.refund) ? t.planChangePurchaseRejected()
                                             : t.planChangePurchaseRejectedNoRefund());
    case K::crossPlatform:
      return error(t.planChangeCrossPlatform());
    case K::accountReview:
      return error(t.planChangeReasonAccountReview());
    case K::refused:
      return error(t.planChangePurchaseRefused());
    case K::fulfillmentPending:
    case K::unavailable:
      break;
  }
  return info(t.planChangeFulfillmentPending());
}

std::string googlePlayStoreErrorMessage(GooglePlayStoreError storeError, const AppLocalizations& t) {
  using E = GooglePlayStoreError;
  // Groups the codes by what the user is told: four connection and service failures share one
  // network text, and two unavailability codes share another. developerError and error break out
  // to the general Google Play text.
  switch (storeError) {
    case E::serviceTimeout:
    case E::serviceDisconnected:
    case E::serviceUnavailable:
    case E::networkError:
      return t.planChangeStoreNetworkError();
    case E::featureNotSupported:
    case E::billingUnavailable:
      return t.planChangeGooglePlayUnavailable();
    case E::itemUnavailable:
      return t.planChangeStoreProductUnavailable();
    case E::itemAlreadyOwned:
      return t.planChangeGoogleAlreadySubscribed();
    case E::itemNotOwned:
      return t.planChangeGoogleCurrentMissing();
    case E::developerError:
    case E::error:
      break;
  }
  return t.planChangeGooglePlayError();
}

std::string storeKitPurchaseErrorMessage(int position, const AppLocalizations& t) {
  // The checks cover 0, 1, 2, 6, 8 and everything from 11 up. All else, including 3, 7, 10 and
  // negative positions, reaches the general text at the end. For example, 6 gives the network text
  // while 7 gives the general one.
  if (position == 0 || position == 1) return t.planChangeStoreProductUnavailable();
  if (position == 2) return t.planChangeStorePurchasesNotAllowed();
  if (position == 6) return t.planChangeStoreNetworkError();
  if (position == 8) return t.planChangeStoreNotInCountry();
  if (position >= 11) return t.profileScreenStoreKitUnavailable();
  return t.iapPurchaseUpdatesError();
}

// The choice rests only on whether planIdOfProduct finds a plan, so an id it doesn't recognize
// also gets the credit pack wording.
std::string applePendingApprovalMessage(std::string_view productId, const AppLocalizations& t) {
  return planIdOfProduct(productId) ? t.planChangeAskToBuyPending() : t.iapCreditsAskToBuyPending();
}

// The absent-status test must come first, because the comparisons after it dereference the
// optional. Items that are expired, superseded, owned elsewhere or nothing are not failures, and
// summary relies on this to tell an empty restore from a failed one.
bool RestoreItemResult::isFailure() const {
  return !status || *status == RestoreItemStatus::failed || *status == RestoreItemStatus::pending ||
         *status == RestoreItemStatus::review || *status == RestoreItemStatus::rejected;
}

// Comparing the optionals directly makes an absent status or code give false. An item rejected
// with another code is still a failure, but it doesn't lead to the rejected summary.
bool RestoreItemResult::purchaseRejected() const {
  return status == RestoreItemStatus::rejected && code == "purchase_rejected";
}

std::int64_t RestoreResult::restoredCount() const {
  // An item with duplicateOf set is skipped so that one purchase isn't counted twice.
  const auto counted = std::count_if(results.begin(), results.end(), [](const RestoreItemResult& item) {
    return item.status == RestoreItemStatus::restored && !item.duplicateOf;
  });
  // Takes the higher of the two counts, so either source can be missing. With restored at 0 and
  // three restored items, one of them a duplicate, the result is 2; with restored at 3 and the
  // same items it is 3. The item count is at least 0, so the result is never negative.
  return std::max<std::int64_t>(restored, static_cast<std::int64_t>(counted));
}

// Either source is enough: one of four verdict kinds, or a single pending item. An item that is
// failed or under review doesn't make the result retryable by itself.
bool RestoreResult::retryable() const {
  using K = PurchaseOutcomeKind;
  if (outcome && (outcome->kind == K::proofPending || outcome->kind == K::acknowledgementPending ||
                  outcome->kind == K::fulfillmentPending || outcome->kind == K::unavailable))
    return true;
  return std::any_of(results.begin(), results.end(),
                     [](const RestoreItemResult& item) { return item.status == RestoreItemStatus::pending; });
}

// The order of the tests sets the priority: one restored item outranks every problem, then
// ownership elsewhere, then rejection.
RestoreSummary RestoreResult::summary() const {
  const auto any = [this](auto test) { return std::any_of(results.begin(), results.end(), test); };
  if (restoredCount() > 0) return RestoreSummary::restored;
  if (outcome && results.empty()) return RestoreSummary::failed;
  if (any([](const RestoreItemResult& item) { return item.status == RestoreItemStatus::ownedElsewhere; }))
    return RestoreSummary::ownedElsewhere;
  if (any([](const RestoreItemResult& item) { return item.purchaseRejected(); }))
    return RestoreSummary::rejected;
  // Nothing to restore needs both no overall verdict and no failed item. One expired item without
  // a verdict ends here; the same item with a verdict, or a pending item, ends as failed. An empty
  // result without a verdict also ends here.
  if (!outcome && !any([](const RestoreItemResult& item) { return item.isFailure(); }))
    return RestoreSummary::nothingToRestore;
  return RestoreSummary::failed;
}

OutcomeMessage restoreSummaryMessage(const RestoreResult& result, const AppLocalizations& t) {
  switch (result.summary()) {
    case RestoreSummary::restored:
      // If something can still be retried, the restored count is shown as info instead of success,
      // since the restore isn't finished.
      return tone(t.planChangeRestoreRestored(result.restoredCount()),
                  result.retryable() ? OutcomeTone::info : OutcomeTone::success);
    case RestoreSummary::nothingToRestore:
      return info(t.planChangeRestoreNothing());
    case RestoreSummary::ownedElsewhere:
      return error(t.planChangeRestoreOwnedElsewhere());
    case RestoreSummary::rejected: {
      // Items that weren't purchase-rejected pass the test, so only rejected ones need a refund.
      // The summary guarantees at least one of those here. With two rejected items and a refund on
      // just one, the no-refund text is used.
      const bool allRefunding = std::all_of(
          result.results.begin(), result.results.end(),
          [](const RestoreItemResult& item) { return !item.purchaseRejected() || refunding(item.refund); });
      return error(allRefunding ? t.planChangeRestoreRejected() : t.planChangeRestoreRejectedNoRefund());
    }
    case RestoreSummary::failed:
      break;
  }
  // The partial text needs a retryable result and at least one item. A single pending item gets
  // it, while an unavailable verdict without items gets the plain failure text.
  return error(result.retryable() && !result.results.empty() ? t.planChangeRestorePartial()
                                                             : t.iapRestoreFailed());
}

OutcomeMessage googleRestoreMessage(const GoogleRestoreOutcome& outcome, const AppLocalizations& t) {
  // A store error wins over the result, even if the result holds restored items.
  if (outcome.storeError) return error(googlePlayStoreErrorMessage(*outcome.storeError, t));
  // Pending purchases replace every summary except restored. In that case pendingCount is not
  // consulted further: the tone comes from the result's own retryable.
  if (outcome.pendingCount >= 1 && outcome.result.summary() != RestoreSummary::restored)
    return info(t.planChangeGooglePending());
  return restoreSummaryMessage(outcome.result, t);
}

std::string restoreItemStatusLabel(std::optional<RestoreItemStatus> status, const AppLocalizations& t) {
  // Returns before the dereference below; an absent status shares the label of failed, which
  // breaks out of the switch.
  if (!status) return t.planChangeRestoreItemFailed();
  switch (*status) {
    case RestoreItemStatus::restored:
      return t.planChangeRestoreItemRestored();
    case RestoreItemStatus::nothing:
      return t.planChangeRestoreNothing();
    case RestoreItemStatus::expired:
      return t.planChangeRestoreItemExpired();
    case RestoreItemStatus::ownedElsewhere:
      return t.planChangeRestoreItemOwnedElsewhere();
    case RestoreItemStatus::superseded:
      return t.planChangeRestoreItemSuperseded();
    case RestoreItemStatus::pending:
      return t.planChangeRestoreItemPending();
    case RestoreItemStatus::review:
      return t.planChangeRestoreItemReview();
    case RestoreItemStatus::rejected:
      return t.planChangeRestoreItemRejected();
    case RestoreItemStatus::failed:
      break;
  }
  return t.planChangeRestoreItemFailed();
}

// The plan is tried first, so an item with both a plan's product id and a packId is titled by its
// plan. A packId that is set is enough for the credit pack title, whatever the product id says.
std::string restoreItemTitle(const RestoreItemResult& item, const AppLocalizations& t) {
  if (const std::optional<std::string> plan = planIdOfProduct(item.productId))
    return planDisplayName(t, std::optional<std::string_view>(*plan));
  if (item.packId || isAppleCreditPackProduct(item.productId) || isGooglePlayCreditPack(item.productId))
    return t.planChangeRestoreItemCreditPack();
  return t.planChangeRestoreItemPurchase();
}

}  // namespace velmora::billing
