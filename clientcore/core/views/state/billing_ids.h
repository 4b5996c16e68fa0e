#pragma once

// BillingIds: the semantics identifiers of the billing controls and texts, for assistive technology and the
// UI checks: "billing.", an area and an element joined by dots. Every variable part is trimmed, lower-cased,
// and each character other than a-z, 0-9, "_" and "-" becomes "_" (an empty part is "_"), so that
// BillingIds::planButton("Plus", "monthly", PlanCardAction::switchAtRenewal) is
// "billing.plan.plus.monthly.action.switch_at_renewal".

#include <string>
#include <string_view>

namespace velmora {

// What a plan card can offer.
enum class PlanCardAction {
  buy,
  upgrade,
  downgrade,
  switchCadence,
  current,
  scheduled,
  upgradeNow,
  switchAtRenewal,
  switchNow,
  cancel,
  cancelInStore,
  manageInStore,
  managedInStore,
  managedOnWeb,
  unavailable,
};

// "buy", "switch_cadence", ... (the identifier text).
std::string_view identifier(PlanCardAction action);
// "PlanCardAction.switchCadence", ...
std::string toString(PlanCardAction action);

namespace billing_ids {

inline constexpr std::string_view kAccountReview = "billing.account_review";
inline constexpr std::string_view kPaymentIssue = "billing.payment_issue";
inline constexpr std::string_view kPaymentIssueFix = "billing.payment_issue.fix";
inline constexpr std::string_view kSwitchWaiting = "billing.change.switch_waiting";
inline constexpr std::string_view kSwitchResume = "billing.change.switch_resume";
inline constexpr std::string_view kChangeProcessing = "billing.change.processing";
inline constexpr std::string_view kChangePaymentRequired = "billing.change.payment_required";
inline constexpr std::string_view kChangeFinishPayment = "billing.change.finish_payment";
inline constexpr std::string_view kCadenceMonthly = "billing.cadence.monthly";
inline constexpr std::string_view kCadenceYearly = "billing.cadence.yearly";
inline constexpr std::string_view kCreditsBuy = "billing.credits.buy";
inline constexpr std::string_view kRestorePurchases = "billing.restore_purchases";
inline constexpr std::string_view kPendingChange = "billing.pending_change";
inline constexpr std::string_view kPendingChangeUndo = "billing.pending_change.undo";
inline constexpr std::string_view kNumberPlanPendingChange = "billing.number_plan.pending_change";
inline constexpr std::string_view kNumberPlanPendingChangeUndo = "billing.number_plan.pending_change.undo";
inline constexpr std::string_view kOverlappingPlans = "billing.overlapping_plans";
inline constexpr std::string_view kNumberPlanOverlappingPlans = "billing.number_plan.overlapping_plans";

// One variable part.
std::string part(std::string_view text);

std::string planCard(std::string_view planId, std::string_view cadence);
std::string planPrice(std::string_view planId, std::string_view cadence);
std::string planReason(std::string_view planId, std::string_view cadence, std::string_view reason);
std::string planButton(std::string_view planId, std::string_view cadence, PlanCardAction action);
std::string creditPack(std::string_view packId);
std::string sheetRefusal(std::string_view reason);
std::string changeSheetLine(std::string_view lineKey);
std::string pendingChangeBody(std::string_view key);
std::string numberPlanPendingChangeBody(std::string_view key);
std::string overlappingPlan(std::string_view provider, bool forNumberPlan);

}  // namespace billing_ids

}  // namespace velmora
