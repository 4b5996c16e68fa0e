/*
 * Builds the dotted identifiers of billing controls from fixed areas and cleaned variable parts.
 * One table holds both texts of every plan card action, and part() is the single place where
 * caller text is made to fit. The plan functions extend planCard, so the price, reasons and
 * buttons of one card share its prefix.
 */
#include "clientcore/core/views/state/billing_ids.h"

#include <array>
#include <utility>

#include "clientcore/core/utils/text_trim.h"

namespace velmora {

namespace {

struct ActionRow {
  PlanCardAction action;
  std::string_view identifier;
  std::string_view name;
};

// The size must match the number of rows: a missing row would leave an empty one at the end, which
// is also where rowOf looks for its fallback. A new action needs a row here, and `unavailable` has
// to stay last.
constexpr std::array<ActionRow, 15> kActions{{
    {PlanCardAction::buy, "buy", "buy"},
    {PlanCardAction::upgrade, "upgrade", "upgrade"},
    {PlanCardAction::downgrade, "downgrade", "downgrade"},
    {PlanCardAction::switchCadence, "switch_cadence", "switchCadence"},
    {PlanCardAction::current, "current", "current"},
    {PlanCardAction::scheduled, "scheduled", "scheduled"},
    {PlanCardAction::upgradeNow, "upgrade_now", "upgradeNow"},
    {PlanCardAction::switchAtRenewal, "switch_at_renewal", "switchAtRenewal"},
    {PlanCardAction::switchNow, "switch_now", "switchNow"},
    {PlanCardAction::cancel, "cancel", "cancel"},
    {PlanCardAction::cancelInStore, "cancel_in_store", "cancelInStore"},
    {PlanCardAction::manageInStore, "manage_in_store", "manageInStore"},
    {PlanCardAction::managedInStore, "managed_in_store", "managedInStore"},
    {PlanCardAction::managedOnWeb, "managed_on_web", "managedOnWeb"},
    {PlanCardAction::unavailable, "unavailable", "unavailable"},
}};

const ActionRow& rowOf(PlanCardAction action) {
  for (const ActionRow& row : kActions) {
    if (row.action == action) return row;
  }
  // A value without a row is treated as the last one, `unavailable`.
  return kActions.back();
}

}  // namespace

// The view points into a string literal, so it stays valid for the whole run.
std::string_view identifier(PlanCardAction action) { return rowOf(action).identifier; }

std::string toString(PlanCardAction action) { return "PlanCardAction." + std::string(rowOf(action).name); }

namespace billing_ids {

// A dot is replaced too, so a part cannot add a level: "v1.2" becomes "v1_2" and "Ü-Plan 2"
// becomes "_-plan_2". Different inputs can meet in one result, as "a b" and "a_b" do.
std::string part(std::string_view text) {
  const std::string_view trimmed = utils::trimWhiteSpace(text);
  std::string out;
  out.reserve(trimmed.size());
  for (std::size_t i = 0; i < trimmed.size(); ++i) {
    const auto byte = static_cast<unsigned char>(trimmed[i]);
    if (byte >= 0x80) {
      // One "_" for the whole character, whatever its length in UTF-8.
      if ((byte & 0xC0) != 0x80) out.push_back('_');
      continue;
    }
    char c = static_cast<char>(byte);
    // Plain arithmetic on A to Z keeps the result independent of the user's locale.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    const bool kept = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    out.push_back(kept ? c : '_');
  }
  // Blank text still fills its place, so an identifier never has two dots in a row.
  return out.empty() ? "_" : out;
}

std::string planCard(std::string_view planId, std::string_view cadence) {
  return "billing.plan." + part(planId) + "." + part(cadence);
}

std::string planPrice(std::string_view planId, std::string_view cadence) {
  return planCard(planId, cadence) + ".price";
}

std::string planReason(std::string_view planId, std::string_view cadence, std::string_view reason) {
  return planCard(planId, cadence) + ".reason." + part(reason);
}

std::string planButton(std::string_view planId, std::string_view cadence, PlanCardAction action) {
  // The action text skips part() because the table already holds only lower-case letters and
  // underscores.
  return planCard(planId, cadence) + ".action." + std::string(identifier(action));
}

std::string creditPack(std::string_view packId) { return "billing.credit_pack." + part(packId) + ".buy"; }

std::string sheetRefusal(std::string_view reason) { return "billing.change_sheet.refusal." + part(reason); }

std::string changeSheetLine(std::string_view lineKey) { return "billing.change_sheet.line." + part(lineKey); }

std::string pendingChangeBody(std::string_view key) { return "billing.pending_change." + part(key); }

std::string numberPlanPendingChangeBody(std::string_view key) {
  return "billing.number_plan.pending_change." + part(key);
}

std::string overlappingPlan(std::string_view provider, bool forNumberPlan) {
  // The flag picks the area and the provider is the last part: "Stripe" with true gives
  // "billing.number_plan.overlapping_plans.stripe".
  return std::string(forNumberPlan ? kNumberPlanOverlappingPlans : kOverlappingPlans) + "." + part(provider);
}

}  // namespace billing_ids

}  // namespace velmora
