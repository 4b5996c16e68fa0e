// The semantics identifiers of the billing views: the scheme of each builder and the folding of its
// variable parts.
#include "clientcore/core/views/state/billing_ids.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

// Surrounding spaces are dropped and the rest is lower-cased, then a character outside the kept
// set becomes one underscore. Underscores are neither merged nor trimmed, so "  Pro Max!  " ends
// as "pro_max_".
TEST(BillingIds, variablePartsAreFoldedToOneSafeForm) {
  struct Case {
    std::string text;
    std::string part;
  };
  // Blank text still gives "_", so an identifier has no empty segment. The dot is replaced because
  // it separates segments, while the hyphen stays. Replacement counts characters, not bytes: the
  // two-byte é gives one underscore and the two Japanese letters give two.
  const std::vector<Case> cases{{"  Pro Max!  ", "pro_max_"},
                                {"", "_"},
                                {"   ", "_"},
                                {"phone_rental_3", "phone_rental_3"},
                                {"a-b.c", "a-b_c"},
                                {"Caf\u00e9", "caf_"},
                                {"\u65e5\u672c", "__"}};
  for (const Case& c : cases) EXPECT_EQ(billing_ids::part(c.text), c.part) << c.text;
}

TEST(BillingIds, eachBuilderFollowsTheScheme) {
  using namespace billing_ids;
  struct Case {
    std::string built;
    std::string expected;
  };
  // The mixed-case arguments show that the builders fold their own parts, so callers can pass raw
  // values. An empty cadence keeps its place as "_", and the flag of overlappingPlan chooses the
  // number_plan branch.
  const std::vector<Case> cases{
      {planCard("Plus", "monthly"), "billing.plan.plus.monthly"},
      {planPrice("plus", "Yearly"), "billing.plan.plus.yearly.price"},
      {planReason("plus", "monthly", "Account Review"), "billing.plan.plus.monthly.reason.account_review"},
      {planButton("plus", "monthly", PlanCardAction::switchAtRenewal),
       "billing.plan.plus.monthly.action.switch_at_renewal"},
      {planButton("pro max", "", PlanCardAction::managedOnWeb),
       "billing.plan.pro_max._.action.managed_on_web"},
      {creditPack("Credits 500"), "billing.credit_pack.credits_500.buy"},
      {sheetRefusal("store_renewal_on"), "billing.change_sheet.refusal.store_renewal_on"},
      {changeSheetLine("Due Today"), "billing.change_sheet.line.due_today"},
      {pendingChangeBody("effective"), "billing.pending_change.effective"},
      {numberPlanPendingChangeBody("effective"), "billing.number_plan.pending_change.effective"},
      {overlappingPlan("google", false), "billing.overlapping_plans.google"},
      {overlappingPlan("Stripe", true), "billing.number_plan.overlapping_plans.stripe"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.built, c.expected);
  EXPECT_EQ(identifier(PlanCardAction::cancelInStore), "cancel_in_store");
  EXPECT_EQ(toString(PlanCardAction::switchCadence), "PlanCardAction.switchCadence");
}

}  // namespace
}  // namespace velmora
