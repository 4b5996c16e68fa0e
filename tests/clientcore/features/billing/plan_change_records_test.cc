// The typed plan change records read from the service's answers: the preview with its parts, the change
// options and their platform rules, the preconditions and the store routes of results, and the JSON written
// back.

#include "clientcore/features/billing/records/plan_change_records.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/billing/billing_json.h"

namespace velmora::billing {
namespace {

using nlohmann::json;

// Dereferences the parse result unchecked, so it fits only literals that the billing date parser
// accepts.
utils::UtcInstant at(const char* text) { return *billing_json::parseBillingDateTime(json(text)); }

// Mixes well-formed values with ones the reader has to absorb: numbers and a boolean given as
// strings, a bare 7 among the lines, "x" among the steps, an empty warning and a numeric one, and
// a number without its coverage end. The tests below count what survives, so adding or removing an
// element here changes the sizes they expect.
json preview() {
  return json::parse(R"({
    "quote_id": "q_1", "expires_at": "2025-03-05T12:00:00Z", "action": "upgrade_now", "shape": "keep_anchor",
    "timing": "immediate", "effective_at": "2025-03-05T12:00:00Z",
    "money": {"provider": "stripe", "exact": "TRUE", "amount_due_minor": "1250", "currency": "usd",
              "lines": [{"kind": "unused_time", "amount_minor": -300}, {}, 7], "note_key": "prorated"},
    "credits": {"available_now": 100, "estimated_top_up": "12", "estimated_carry": true,
                "estimated_next_grant_at": "2025-04-01T00:00:00Z", "next_grant_at": "2025-04-01"},
    "entitlement": {"effective": "now", "phone_limit": 3},
    "steps": [{"timing": "period_end", "effective_at": "2025-04-01T00:00:00Z"}, "x"],
    "warnings": ["overuse_deduction", "something_new", "", 3],
    "affected_numbers": [
      {"purchase_id": "p1", "phone_e164": "+4930111", "coverage_ends_at": "2025-04-01T00:00:00Z"},
      {"purchase_id": "p2", "phone_e164": "+4930222"},
      {"purchase_id": "p3", "phone_e164": "+4930333", "coverage_ends_at": "2025-04-01T00:00:00Z",
       "restore_by": "2025-05-01T00:00:00Z"}]
  })");
}

// Goes in two stages, the plain ChangePreview first and the typed record built from it. The
// round-trip test below reads through ChangePreviewRecord::fromJson instead, so both ways in are
// exercised with the same answer.
TEST(ChangePreviewRecord, readsEveryPartTolerantly) {
  const ChangePreviewRecord record = ChangePreviewRecord::of(ChangePreview::fromJson(preview()));
  EXPECT_EQ(record.quoteId, "q_1");
  EXPECT_EQ(record.action, ChangeAction::upgradeNow);
  EXPECT_EQ(record.shape, ChangeShape::keepAnchor);
  EXPECT_EQ(record.timing, ChangeTiming::immediate);
  ASSERT_TRUE(record.money);
  EXPECT_TRUE(record.money->exact) << "\"TRUE\" is true";
  // The answer carries this amount as the string "1250"; the record holds it as a number.
  EXPECT_EQ(record.money->amountDueMinor, 1250);
  // Three elements come in: a full line, an empty object and the number 7. Only the 7 is dropped,
  // which leaves two.
  EXPECT_EQ(record.money->lines.size(), 2u) << "every object element is a line, even an empty one";
  ASSERT_TRUE(record.credits);
  // The estimates are gathered by key: "estimated_top_up" loses its prefix and its text "12"
  // becomes 12. The true under "estimated_carry" is no number and is left out, and
  // "estimated_next_grant_at" goes to a field of its own instead of this list.
  EXPECT_EQ(record.credits->estimates, (std::vector<std::pair<std::string, std::int64_t>>{{"top_up", 12}}));
  EXPECT_EQ(record.credits->estimatedNextGrantAt, at("2025-04-01T00:00:00Z"));
  EXPECT_TRUE(record.credits->isEstimate());
  // The string "x" is skipped because it is not an object, so two elements give one step. The
  // assertion stops the test before steps[0] is read from an empty list.
  ASSERT_EQ(record.steps.size(), 1u);
  EXPECT_EQ(record.steps[0].timing, ChangeTiming::periodEnd);
  EXPECT_EQ(record.steps[0].target, PlanTarget{}) << "an absent target is an empty one";
  // A text the client does not know stays in the list, while the empty string and the 3 are
  // dropped: four entries become two.
  EXPECT_EQ(record.warnings, (std::vector<std::string>{"overuse_deduction", "something_new"}));
  // Narrows the same list to the warnings that have an enum value, so "something_new" is lost here
  // but still present in record.warnings.
  EXPECT_EQ(record.knownWarnings(), std::vector<PreviewWarning>{PreviewWarning::overuseDeduction});
  // Because p2 is dropped, p3 moves up to index 1, which is where its restore date is looked for
  // below.
  ASSERT_EQ(record.affectedNumbers.size(), 2u) << "a number without its coverage end is dropped";
  EXPECT_EQ(record.affectedNumbers[0].purchaseId, "p1");
  // A missing "restore_by" leaves the field empty and keeps the number, unlike a missing
  // "coverage_ends_at", which costs the whole entry.
  EXPECT_FALSE(record.affectedNumbers[0].restoreBy);
  EXPECT_EQ(record.affectedNumbers[1].restoreBy, at("2025-05-01T00:00:00Z"));
}

// Compares records rather than JSON text, since writing normalises: the string "TRUE" comes back
// as true and "12" as 12, and elements dropped on reading do not return. The written form must
// still read into an equal record.
TEST(ChangePreviewRecord, writesBackWhatItRead) {
  const ChangePreviewRecord record = ChangePreviewRecord::fromJson(preview());
  EXPECT_EQ(ChangePreviewRecord::fromJson(record.toJson()), record);
  const json written = record.toJson();
  EXPECT_EQ(written["money"]["exact"], true);
  EXPECT_EQ(written["credits"]["estimated_top_up"], 12);
  // The entry was discarded on reading, so there is nothing left to write.
  EXPECT_FALSE(written["credits"].contains("estimated_carry"));
  // An absent "exact" reads as false and is written back as false; empty lists are written as the record's
  // format has them.
  const ChangePreviewRecord bare =
      ChangePreviewRecord::fromJson({{"quote_id", "q"}, {"money", json::object()}});
  // Compares the whole object, so an extra key would fail too. Absent parts such as credits and
  // entitlement are left out instead of being written as null.
  EXPECT_EQ(bare.toJson(),
            json::parse(R"({"quote_id":"q","money":{"exact":false},"steps":[],"warnings":[]})"));
}

// The quote is the one part without a tolerant reading: an empty string, null, a number and an
// array all end in the same error. The 12 is not turned into text, although numeric text is
// accepted for amounts.
TEST(ChangePreviewRecord, refusesAnAnswerWithoutAQuote) {
  for (const json& quote : {json(""), json(nullptr), json(12), json::array()}) {
    try {
      ChangePreviewRecord::fromJson({{"quote_id", quote}});
      // Reached only when the reader accepted the quote. Without this line such a case would pass
      // unnoticed, because the check on the message sits in the catch block.
      ADD_FAILURE() << quote;
    } catch (const FormatError& error) {
      EXPECT_STREQ(error.what(), "Missing plan change quote");
    }
  }
}

// One row of the availability table. The name becomes part of the generated test name, so it must
// be unique and made of letters, digits or underscores.
struct OptionCase {
  const char* name;
  json option;
  ChangeAction effective;
};

// Googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// OptionCase. It makes a failing case show its name instead of a dump of the struct.
void PrintTo(const OptionCase& c, std::ostream* out) { *out << c.name; }

class EffectiveAction : public ::testing::TestWithParam<OptionCase> {};

// An absent "available" counts as available, so the first row keeps its schedule. Both false and
// the text "false" override whatever action is given. A missing action ends as unavailable even
// when "available" is true, and action names are matched with their case, so "Upgrade_Now" is
// unknown.
const OptionCase kOptionCases[] = {
    {"available", {{"action", "schedule"}}, ChangeAction::schedule},
    {"availableTrue", {{"action", "cancel"}, {"available", true}}, ChangeAction::cancel},
    {"notAvailable", {{"action", "upgrade_now"}, {"available", false}}, ChangeAction::unavailable},
    {"notAvailableText", {{"action", "upgrade_now"}, {"available", "false"}}, ChangeAction::unavailable},
    {"noAction", {{"available", true}}, ChangeAction::unavailable},
    {"unknownAction", {{"action", "Upgrade_Now"}}, ChangeAction::unavailable},
    {"unavailableAction", {{"action", "unavailable"}}, ChangeAction::unavailable},
};

TEST_P(EffectiveAction, followsAvailability) {
  EXPECT_EQ(ChangeOption::fromJson(GetParam().option).effectiveAction(), GetParam().effective);
}

INSTANTIATE_TEST_SUITE_P(Options, EffectiveAction, ::testing::ValuesIn(kOptionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChangeOption, readsItsPartsAndNumberSelection) {
  // The number selection is half readable on purpose of the checks below: "2" is read as 2, while
  // "lots" cannot be a count and falls back to 0 without discarding the selection.
  const ChangeOption option = ChangeOption::fromJson(json::parse(R"({
    "target": {"provider": "stripe", "plan_id": "pro", "cadence": "yearly"}, "route": "api",
    "purchasable_here": false, "requires_number_selection": {"keep": "2", "owned": "lots"},
    "alternative": {"timing": "period_end"}, "reason": "upgrade_at_renewal_only"})"));
  EXPECT_EQ(option.target.planId, "pro");
  EXPECT_EQ(option.target.cadence, BillingCadence::yearly);
  EXPECT_EQ(option.purchasableHere, false);
  ASSERT_TRUE(option.requiresNumberSelection);
  EXPECT_EQ(option.requiresNumberSelection->keep, 2);
  EXPECT_EQ(option.requiresNumberSelection->owned, 0);
  EXPECT_EQ(option.alternative->timing, ChangeTiming::periodEnd);
  // Equality covers the fallback as well: the 0 read from "lots" has to survive writing and
  // reading again.
  EXPECT_EQ(ChangeOption::fromJson(option.toJson()), option);
}

// Builds five options that differ in what the platform rules look at: provider, action, route and
// availability. Only the subscriber's current provider varies between calls. The answer is read
// for the web, so narrowing to another platform happens only where a test calls forPlatform.
ChangeOptionsRecord options(const char* currentProvider) {
  json answer = json::parse(R"({"group": "bundle", "options_version": 4, "options": [
    {"target": {"provider": "stripe", "plan_id": "pro"}, "action": "upgrade_now", "route": "api",
     "alternative": {"timing": "period_end"}},
    {"target": {"provider": "stripe", "plan_id": "plus"}, "available": false, "action": "schedule",
     "route": "api", "alternative": {"timing": "period_end"}},
    {"target": {"provider": "apple", "plan_id": "pro"}, "action": "store_purchase", "route": "storekit"},
    {"target": {"provider": "apple", "plan_id": "plus"}, "action": "schedule", "route": "api"},
    {"target": {"provider": "apple", "plan_id": "free"}, "available": false, "action": "cancel", "route": "api"}
  ]})");
  answer["current"] = {{"provider", currentProvider}, {"plan_id", "plus"}};
  return ChangeOptionsRecord::of(ChangeOptions::fromJson(answer, PlanChangePlatform::web));
}

// Flattens each option to one string, so a single comparison checks which options survive, their
// order, and whether route and alternative are still set. Provider and plan id are dereferenced,
// so each option needs both. The Apple options start without an alternative; only for the Stripe
// ones does "without alternative" show that something was removed.
std::vector<std::string> kept(const ChangeOptionsRecord& record) {
  std::vector<std::string> out;
  for (const ChangeOption& option : record.options) {
    out.push_back(std::string(wire(*option.target.provider)) + "/" + *option.target.planId +
                  (option.route ? "" : " without route") +
                  (option.alternative ? "" : " without alternative"));
  }
  return out;
}

TEST(ChangeOptionsRecord, keepsEveryOptionWhereStripeRoutesAreAllowed) {
  const ChangeOptionsRecord record = options("stripe");
  EXPECT_EQ(record.group, "bundle");
  EXPECT_EQ(record.optionsVersion, 4);
  EXPECT_EQ(record.current->provider, BillingProvider::stripe);
  // Equality with the unfiltered record shows that nothing was dropped and that no route or
  // alternative was cleared.
  EXPECT_EQ(record.forPlatform(PlanChangePlatform::web), record);
  EXPECT_EQ(record.forPlatform(PlanChangePlatform::macos), record);
}

// "stripe/pro" can be acted on and is dropped, whereas "stripe/plus" is unavailable and stays,
// stripped of its route and alternative. "apple/plus" would be scheduled through the api route and
// goes in both cases. "apple/free" is where the two subscribers differ: as an unavailable
// cancellation it is dropped for the Stripe subscriber but kept for the Apple one.
TEST(ChangeOptionsRecord, leavesNoStripeOrServicePathOnAStorePlatform) {
  // A Stripe subscriber: a Stripe option survives only as a non-actionable one, store options only as
  // store purchases or management.
  EXPECT_EQ(kept(options("stripe").forPlatform(PlanChangePlatform::ios)),
            (std::vector<std::string>{"stripe/plus without route without alternative",
                                      "apple/pro without alternative"}));
  // Any other subscriber: no Stripe option, and no actionable option through the service.
  EXPECT_EQ(kept(options("apple").forPlatform(PlanChangePlatform::android)),
            (std::vector<std::string>{"apple/pro without alternative", "apple/free without alternative"}));
}

TEST(ChangeResultParts, givePreconditionsAndStoreRoutesTheirTypes) {
  const ChangeResult required = ChangeResult::fromJson(json::parse(R"({"state": "precondition_required",
    "attempt_id": "a1", "preconditions": [
      {"kind": "store_auto_renew_off", "provider": "apple", "satisfied": true,
       "manage": {"provider": "apple", "method": "store_manage_url", "url": "https://apps.apple.com/account/subscriptions"}},
      {"kind": "store_auto_renew_off", "provider": "google"}]})"),
                                                       PlanChangePlatform::web);
  // Stops the test before the dereference below if the answer was read as some other state.
  ASSERT_TRUE(required.as<ChangePreconditionRequired>());
  const std::vector<ChangePrecondition> preconditions =
      preconditionsOf(*required.as<ChangePreconditionRequired>(), PlanChangePlatform::web);
  ASSERT_EQ(preconditions.size(), 2u);
  EXPECT_EQ(preconditions[0].kind, PreconditionKind::storeAutoRenewOff);
  EXPECT_TRUE(preconditions[0].satisfied);
  EXPECT_EQ(preconditions[0].manage->method, ManageMethod::storeManageUrl);
  EXPECT_FALSE(preconditions[1].satisfied) << "absent reads as not satisfied";
  // One unmet precondition is enough to hold the change back: the first is satisfied, the second
  // is not.
  EXPECT_FALSE(allSatisfied(preconditions));
  EXPECT_TRUE(allSatisfied({preconditions[0]}));
  // An empty list counts as satisfied, so a result without preconditions blocks nothing.
  EXPECT_TRUE(allSatisfied({}));
  // "satisfied" is written out as false although the answer never had it, while the absent
  // "manage" stays absent.
  EXPECT_EQ(preconditions[1].toJson(),
            json::parse(R"({"kind":"store_auto_renew_off","provider":"google","satisfied":false})"));

  const ChangeResult purchase = ChangeResult::fromJson(
      json::parse(
          R"({"state": "store_purchase_required", "route": {"method": "storekit_purchase", "product_id": "pro.m"}})"),
      PlanChangePlatform::web);
  const ChangeRoute route = storePurchaseRouteOf(*purchase.as<ChangeStorePurchaseRequired>());
  EXPECT_EQ(route.method, RouteMethod::storekitPurchase);
  EXPECT_EQ(route.productId, "pro.m");
  // A result that carries no route gives an empty one and does not throw, so callers have to look
  // at the method before acting on it.
  EXPECT_EQ(storePurchaseRouteOf(ChangeStorePurchaseRequired{}), ChangeRoute{});

  const ChangeResult manage = ChangeResult::fromJson(
      json::parse(R"({"state": "store_manage", "manage": {"provider": "stripe", "method": "stripe_portal",
                     "url": "https://billing.stripe.com/p/1"}})"),
      PlanChangePlatform::web);
  EXPECT_EQ(storeManageRouteOf(*manage.as<ChangeStoreManage>(), PlanChangePlatform::web).url,
            "https://billing.stripe.com/p/1");
  // The same rule holds for management: nothing to read gives an empty route.
  EXPECT_EQ(storeManageRouteOf(ChangeStoreManage{}, PlanChangePlatform::web), ManageRoute{});
}

}  // namespace
}  // namespace velmora::billing
