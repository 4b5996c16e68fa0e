// The stores' product-id rules and the pure texts of store purchases and restores, case by case: what a
// product id names, how each verdict, store error and restore result reads, and the restore's own counts.
#include "clientcore/features/billing/state/store_messages.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/features/billing/state/store_product_ids.h"

namespace velmora::billing {
namespace {

// Checks pure functions with no service, store or launcher: product ids are read into plans and
// built from them, and purchase, error and restore results are turned into English text with a
// tone. Most checks are tables whose rows fix one input and its expected reading, with a trace
// naming the row that failed. Restore results are built up item by item, because their count,
// summary and text all derive from the same list. Apple ids are put together from the namespace
// the code itself reports, so the rows do not depend on its value.
std::shared_ptr<const AppLocalizations> english() {
  return i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
}

// The suffix brings its own leading dot, so ".credits.5" gives the namespace followed by
// ".credits.5".
std::string apple(const std::string& suffix) { return appleProductNamespace() + suffix; }

TEST(StoreProductIds, AProductIdNamesItsPlanOrNothing) {
  struct Case {
    std::optional<std::string> productId;
    std::optional<std::string> planId;
  };
  // Both stores' spellings go through one function. Rental number 1 maps to the bare
  // "phone_rental", while 5 becomes "phone_rental_5"; a ".dev" part is skipped, a Google base plan
  // after the colon is dropped, and outer spaces are trimmed. Credit packs, an unknown cadence
  // such as weekly and a foreign namespace name no plan.
  const std::vector<Case> cases{
      {apple(".phone_rental.1"), "phone_rental"},
      {apple(".phone_rental.5"), "phone_rental_5"},
      {apple(".dev.bundle.plus.yearly"), "plus"},
      {apple(".bundle.pro.monthly"), "pro"},
      {apple(".bundle.pro.weekly"), std::nullopt},
      {apple(".credits.10"), std::nullopt},
      {"bundle_pro:monthly", "pro"},
      {" phone_rental_1 ", "phone_rental"},
      {"phone_rental_4", "phone_rental_4"},
      {"credits_10", std::nullopt},
      {"com.other.bundle.pro.monthly", std::nullopt},
      {"", std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.productId.value_or("(absent)"));
    // The absent id stays distinct from the empty one, so both rows reach the function as written.
    // The view points into the case's own string, which outlives the call.
    const std::optional<std::string_view> id =
        c.productId ? std::optional<std::string_view>(*c.productId) : std::nullopt;
    EXPECT_EQ(planIdOfProduct(id), c.planId);
  }
}

TEST(StoreProductIds, TheStoresProductsOfPlansRentalsAndPacks) {
  // The pack is accepted with or without its "credits_" prefix, and both forms lead to the same
  // store id.
  EXPECT_EQ(appleProductIdForCreditPack("credits_5"), appleProductIdForCreditPack("5"));
  EXPECT_EQ(appleProductIdForCreditPack("credits_5"), apple(".credits.5"));
  EXPECT_EQ(appleProductIdForBundle("Pro", BillingCadence::yearly), apple(".bundle.pro.yearly"));
  // This is the reverse of the rental rule above: the bare plan id stands for number 1. A rental
  // with no App Store product, such as 3, gives nothing instead of an invented id.
  EXPECT_EQ(appleProductIdForPhoneRental("phone_rental"), apple(".phone_rental.1"));
  EXPECT_EQ(appleProductIdForPhoneRental("phone_rental_8"), apple(".phone_rental.8"));
  EXPECT_EQ(appleProductIdForPhoneRental("phone_rental_3"), std::nullopt);
  // The namespace is passed in here, so the expected ids can be written out in full. The order is
  // checked as well as the size: a credit pack comes first, the starter bundle sits at index 4 and
  // the last rental closes the list.
  const std::vector<std::string> catalogue = appleCatalogProductIds("ns");
  // This has to stop the test on a mismatch, because the lines below read index 4 and the last
  // element, which a shorter list might not have.
  ASSERT_EQ(catalogue.size(), 14u);
  EXPECT_EQ(catalogue.front(), "ns.credits.5");
  EXPECT_EQ(catalogue[4], "ns.bundle.starter.monthly");
  EXPECT_EQ(catalogue.back(), "ns.phone_rental.8");

  // The bare id loses the outer spaces and everything from the colon on but keeps its case, so
  // "Credits_10" is not lowered.
  EXPECT_EQ(googleBareProductId(" Credits_10:base "), "Credits_10");
  // Spaces around the base plan are trimmed too. A colon with nothing after it counts the same as
  // no colon: there is no base plan.
  EXPECT_EQ(googleBasePlanIdOf("bundle_plus: monthly "), "monthly");
  EXPECT_EQ(googleBasePlanIdOf("bundle_plus:"), std::nullopt);
  EXPECT_EQ(googleBasePlanIdOf("bundle_plus"), std::nullopt);
  // The group is found whatever the case and with a base plan still attached. Credit packs belong
  // to no group, so they are recognised by a separate check below.
  EXPECT_EQ(googlePlayGroupOf("BUNDLE_plus"), "bundle");
  EXPECT_EQ(googlePlayGroupOf("phone_rental_2:x"), "phone_rental");
  EXPECT_EQ(googlePlayGroupOf("credits_5"), std::nullopt);
  EXPECT_TRUE(isGooglePlayCreditPack("Credits_10:base"));
  EXPECT_FALSE(isGooglePlayCreditPack("bundle_plus"));
  // Building a Google id does normalise: spaces go and letters are lowered. Only known packs pass,
  // so "credits_15" gives nothing although it has the right shape.
  EXPECT_EQ(googleProductIdForCreditPack(" CREDITS_20 "), "credits_20");
  EXPECT_EQ(googleProductIdForCreditPack("credits_15"), std::nullopt);
  EXPECT_EQ(googleProductIdForBundle("Plus"), "bundle_plus");
  EXPECT_EQ(googleProductIdForBundle("gold"), std::nullopt);
  EXPECT_EQ(googleProductIdForPhoneRental("PHONE_RENTAL"), "phone_rental_1");
  EXPECT_EQ(googleProductIdForPhoneRental("phone_rental_3"), std::nullopt);
  // The group decides how the second argument is read. "pro" becomes "bundle_pro" under "bundle"
  // but gives nothing under "credits".
  EXPECT_EQ(googleProductIdForPlan("bundle", "pro"), "bundle_pro");
  EXPECT_EQ(googleProductIdForPlan("phone_rental", "phone_rental_2"), "phone_rental_2");
  EXPECT_EQ(googleProductIdForPlan("credits", "pro"), std::nullopt);
}

TEST(StoreProductIds, CatalogueFactsNameTheStoreSetUp) {
  const LogPayload facts = storeKitCatalogFacts();
  EXPECT_EQ(facts.at("flavor"), "");
  EXPECT_EQ(facts.at("env"), "prod");
  EXPECT_EQ(facts.at("namespace"), appleProductNamespace());
  EXPECT_EQ(facts.at("storekit_testing"), false);
  // Reading with a default makes a missing key fail this check just as an empty value does,
  // without throwing.
  EXPECT_FALSE(facts.value("bundle_id", std::string()).empty());
}

TEST(StoreMessages, EachVerdictReadsAsItsRow) {
  using K = PurchaseOutcomeKind;
  struct Case {
    PurchaseOutcome outcome;
    bool changeApplied;
    const char* text;
    OutcomeTone tone;
  };
  // Two kinds need more than the kind to pick a text: awaitingServer looks at the reason, and
  // rejected looks at the refund. creditsAdded and alreadyCredited share their words and differ
  // only in tone, success against info. An unavailable verdict reads like a plain awaitingServer,
  // as a received purchase and not as an error.
  const std::vector<Case> cases{
      {{.kind = K::activated}, false, "Subscription activated", OutcomeTone::success},
      {{.kind = K::creditsAdded}, false, "Purchase complete", OutcomeTone::success},
      {{.kind = K::alreadyCredited}, false, "Purchase complete", OutcomeTone::info},
      {{.kind = K::superseded}, false, "This purchase was replaced by your upgrade.", OutcomeTone::info},
      {{.kind = K::inactive}, false, "This purchase is no longer active.", OutcomeTone::error},
      {{.kind = K::otherAccount},
       false,
       "This purchase is linked to another Velmora account.",
       OutcomeTone::error},
      {{.kind = K::awaitingServer, .reason = "subscription_reconciliation_required"},
       false,
       "We’re checking this purchase. Your plan updates when the check finishes.",
       OutcomeTone::info},
      {{.kind = K::awaitingServer},
       false,
       "Purchase received. It can take a few minutes to show here.",
       OutcomeTone::info},
      {{.kind = K::refunded}, false, "This purchase was refunded.", OutcomeTone::error},
      {{.kind = K::rejected, .refund = PurchaseRefund::pending},
       false,
       "This purchase wasn’t accepted. Google Play is refunding it.",
       OutcomeTone::error},
      {{.kind = K::rejected},
       false,
       "This purchase wasn’t accepted. Contact support for a refund.",
       OutcomeTone::error},
      {{.kind = K::crossPlatform},
       false,
       "You already have a plan from another store. Change or cancel it there first.",
       OutcomeTone::error},
      {{.kind = K::refused},
       false,
       "This purchase couldn’t be applied. Contact support if you were charged.",
       OutcomeTone::error},
      {{.kind = K::unavailable},
       false,
       "Purchase received. It can take a few minutes to show here.",
       OutcomeTone::info},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(purchaseOutcomeMessage(c.outcome, *english(), "en", c.changeApplied),
              (OutcomeMessage{.text = c.text, .tone = c.tone}));
  }
  // With the change flag set, an activated purchase reads as an applied plan change instead of a
  // new subscription. The expected text comes from the catalog, so this checks which entry is
  // chosen and not its wording.
  EXPECT_EQ(purchaseOutcomeMessage({.kind = K::activated}, *english(), "en", true).text,
            english()->planChangeApplied());
}

TEST(StoreMessages, StoreErrorsAndApprovalsReadAsTheirRows) {
  // The named pointer keeps the catalog alive for as long as the reference t is used.
  const std::shared_ptr<const AppLocalizations> catalog = english();
  const AppLocalizations& t = *catalog;
  using E = GooglePlayStoreError;
  // Several errors share a sentence, so the mapping is many to one: timeout and network error both
  // read as being offline, and billingUnavailable and featureNotSupported both as billing not
  // being available.
  const std::vector<std::pair<E, std::string>> play{
      {E::serviceTimeout, "Couldn’t reach the store. Try again when you’re online."},
      {E::networkError, "Couldn’t reach the store. Try again when you’re online."},
      {E::billingUnavailable, "Google Play billing isn’t available on this device."},
      {E::featureNotSupported, "Google Play billing isn’t available on this device."},
      {E::itemUnavailable, "This plan isn’t available in the store right now."},
      {E::itemAlreadyOwned,
       "You already have a plan in Google Play. Choose Restore purchases to use it here."},
      {E::itemNotOwned,
       "Couldn’t find your current Google Play subscription. Sign in with the Google account that bought "
       "it."},
      {E::developerError, "Google Play reported an error. Try again."},
  };
  for (const auto& [error, text] : play) EXPECT_EQ(googlePlayStoreErrorMessage(error, t), text);
  // StoreKit errors arrive as plain integer positions, so a shifted position would show a wrong
  // text without any compile error. Some rows share a text, such as 0 with 1, 3 with 10, and 11
  // with 14.
  const std::vector<std::pair<int, std::string>> storeKit{
      {0, "This plan isn’t available in the store right now."},
      {1, "This plan isn’t available in the store right now."},
      {2, "Purchases are turned off on this device."},
      {3, "The App Store reported an error. Try again."},
      {6, "Couldn’t reach the store. Try again when you’re online."},
      {8, "This plan isn’t sold in your country’s store."},
      {10, "The App Store reported an error. Try again."},
      {11, "In-app purchases aren’t available on this device."},
      {14, "In-app purchases aren’t available on this device."},
  };
  for (const auto& [position, text] : storeKit) EXPECT_EQ(storeKitPurchaseErrorMessage(position, t), text);
  // The product id alone picks the sentence: a credit pack promises credits, a bundle promises a
  // plan change.
  EXPECT_EQ(applePendingApprovalMessage(apple(".credits.10"), t),
            "Waiting for approval. Credits are added once the purchase is approved.");
  EXPECT_EQ(applePendingApprovalMessage(apple(".bundle.plus.monthly"), t),
            "Waiting for approval. Your plan changes once the purchase is approved.");
}

// The status is optional because an item can come without one; the label and title checks further
// down use that.
RestoreItemResult item(std::optional<RestoreItemStatus> status, std::string productId = "bundle_plus") {
  return {.productId = std::move(productId), .status = status};
}

TEST(StoreMessages, ARestoreCountsItsItemsAndReadsAsItsSummary) {
  const std::shared_ptr<const AppLocalizations> catalog = english();
  const AppLocalizations& t = *catalog;
  using S = RestoreItemStatus;
  // Two restored items and the service's count of one: two restored, info while one is still pending.
  RestoreResult two{.restored = 1, .results = {item(S::restored), item(S::restored, "credits_10")}};
  // The restored items outweigh the smaller number given with the result: two items against a
  // count of 1 make 2.
  EXPECT_EQ(two.restoredCount(), 2);
  EXPECT_EQ(restoreSummaryMessage(two, t),
            (OutcomeMessage{.text = "2 purchases restored", .tone = OutcomeTone::success}));
  // One pending item leaves the count and the words at two but makes the result retryable, which
  // lowers the tone from success to info.
  two.results.push_back(item(S::pending));
  EXPECT_TRUE(two.retryable());
  EXPECT_EQ(restoreSummaryMessage(two, t),
            (OutcomeMessage{.text = "2 purchases restored", .tone = OutcomeTone::info}));
  // A restored item marked as a duplicate is not counted again, even when the mark is 0: two
  // restored items, one of them marked, give 1.
  RestoreItemResult duplicate = item(S::restored);
  duplicate.duplicateOf = 0;
  EXPECT_EQ((RestoreResult{.results = {item(S::restored), duplicate}}).restoredCount(), 1);

  struct Case {
    const char* name;
    RestoreResult result;
    RestoreSummary summary;
    const char* text;
  };
  RestoreItemResult rejected = item(S::rejected);
  rejected.code = "purchase_rejected";
  // The copy is taken before the refund is set, so the two items share status and code and differ
  // only in the refund.
  RestoreItemResult refunded = rejected;
  refunded.refund = PurchaseRefund::completed;
  const PurchaseOutcome unavailable{.kind = PurchaseOutcomeKind::unavailable};
  // The rows with two rejected items show that one item without a refund is enough to send the
  // user to support, even beside a refunded one. Expired items alone count as nothing to restore,
  // and a verdict without items still reads as a failure.
  const std::vector<Case> cases{
      {"nothing", {}, RestoreSummary::nothingToRestore, "No purchases to restore"},
      {"expired only",
       {.results = {item(S::expired)}},
       RestoreSummary::nothingToRestore,
       "No purchases to restore"},
      {"verdict without items",
       {.outcome = unavailable},
       RestoreSummary::failed,
       "Couldn’t restore purchases"},
      {"owned elsewhere",
       {.results = {item(S::ownedElsewhere)}},
       RestoreSummary::ownedElsewhere,
       "A purchase is linked to another Velmora account and wasn’t restored."},
      {"rejected, refunding",
       {.results = {refunded}},
       RestoreSummary::rejected,
       "A purchase wasn’t accepted. Google Play is refunding it."},
      {"rejected, one not refunded",
       {.results = {refunded, rejected}},
       RestoreSummary::rejected,
       "A purchase wasn’t accepted. Contact support for a refund."},
      {"pending item",
       {.results = {item(S::pending)}},
       RestoreSummary::failed,
       "Some purchases weren’t restored yet. Try again later."},
      {"failed item", {.results = {item(S::failed)}}, RestoreSummary::failed, "Couldn’t restore purchases"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Summary and text are checked apart because a pending item and a failed one both give the
    // summary failed, yet only the pending one asks the user to try again later.
    EXPECT_EQ(c.result.summary(), c.summary);
    EXPECT_EQ(restoreSummaryMessage(c.result, t).text, c.text);
  }
}

TEST(StoreMessages, GooglesRestoreAndTheRestoreLines) {
  const std::shared_ptr<const AppLocalizations> catalog = english();
  const AppLocalizations& t = *catalog;
  // What this desktop's Play adapter always answers.
  EXPECT_EQ(googleRestoreMessage({.storeError = GooglePlayStoreError::billingUnavailable}, t),
            (OutcomeMessage{.text = "Google Play billing isn’t available on this device.",
                            .tone = OutcomeTone::error}));
  // With nothing restored, a pending payment is the whole message, and it is information, not an
  // error.
  EXPECT_EQ(
      googleRestoreMessage({.pendingCount = 1}, t),
      (OutcomeMessage{.text = "Payment pending. Your plan changes once Google Play confirms the payment.",
                      .tone = OutcomeTone::info}));
  // A restored purchase takes precedence over a pending payment. The result has no items here, so
  // the count of 1 comes from the restored number itself.
  EXPECT_EQ(googleRestoreMessage({.result = {.restored = 1}, .pendingCount = 1}, t).text,
            "1 purchase restored");

  // An item without a status is labelled exactly like a failed one, so an unknown state is not
  // shown as restored.
  EXPECT_EQ(restoreItemStatusLabel(std::nullopt, t), "Couldn’t restore");
  EXPECT_EQ(restoreItemStatusLabel(RestoreItemStatus::failed, t), "Couldn’t restore");
  EXPECT_EQ(restoreItemStatusLabel(RestoreItemStatus::restored, t), "Restored");
  EXPECT_EQ(restoreItemStatusLabel(RestoreItemStatus::ownedElsewhere, t), "Linked to another account");
  EXPECT_EQ(restoreItemStatusLabel(RestoreItemStatus::superseded, t), "Replaced by a newer plan");
  EXPECT_EQ(restoreItemStatusLabel(RestoreItemStatus::pending, t), "Still processing");
  EXPECT_EQ(restoreItemStatusLabel(RestoreItemStatus::review, t), "Under review");
  EXPECT_EQ(restoreItemStatusLabel(RestoreItemStatus::rejected, t), "Not restored");
  EXPECT_EQ(restoreItemStatusLabel(RestoreItemStatus::nothing, t), "No purchases to restore");

  // The title is derived from the product id: "bundle_plus" leads to plan "plus" and its display
  // name, and credit packs of either store share one title.
  EXPECT_EQ(restoreItemTitle(item(std::nullopt, "bundle_plus"), t),
            planDisplayName(t, std::string_view("plus")));
  EXPECT_EQ(restoreItemTitle(item(std::nullopt, apple(".dev.credits.5")), t), "Credit pack");
  EXPECT_EQ(restoreItemTitle(item(std::nullopt, "credits_10"), t), "Credit pack");
  // A product id that says nothing still gets the credit pack title when a pack id is present.
  // Without one, the title falls back to "Purchase".
  RestoreItemResult pack = item(std::nullopt, "something");
  pack.packId = "credits_20";
  EXPECT_EQ(restoreItemTitle(pack, t), "Credit pack");
  EXPECT_EQ(restoreItemTitle(item(std::nullopt, "something"), t), "Purchase");

  // The status alone is not enough for purchaseRejected; it turns true once the code
  // "purchase_rejected" is set as well.
  RestoreItemResult rejected = item(RestoreItemStatus::rejected);
  EXPECT_FALSE(rejected.purchaseRejected());
  rejected.code = "purchase_rejected";
  EXPECT_TRUE(rejected.purchaseRejected());
}

}  // namespace
}  // namespace velmora::billing
