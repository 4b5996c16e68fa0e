#pragma once

// What the plan tab hands the two sheets of a plan change: the plan change sheet (PlanChangeSheetInput:
// the change of one subscription group, reviewed and confirmed) and the provider switch sheet
// (ProviderSwitchInput: a plan that moves from an app store to Stripe). The plan tab's flows build them
// (plan_tab_changes.h); the sheets (widgets/plan_change_sheet.h, widgets/provider_switch_sheet.h) show them.

#include <cstdint>
#include <optional>
#include <string>

#include "clientcore/core/api/billing_formats.h"
#include "clientcore/core/utils/utc_instant.h"
#include "clientcore/features/billing/state/plan_change_policy.h"
#include "clientcore/features/billing/state/provider_switch_rules.h"

namespace velmora::billing {

// What the opener knows of the change.
struct PlanChangeSheetInput {
  // "bundle" for the plans, "phone_rental" for number rental.
  std::string group = "bundle";
  // The tile's decision; its option is the change.
  PlanTileDecision decision;
  std::string currentPlanName;
  std::string targetPlanName;
  std::optional<std::string> currentPlanId;
  std::optional<BillingCadence> currentCadence;
  std::optional<utils::UtcInstant> currentPeriodEnd;
  // Number slots of the current plan; 0 when unknown.
  std::int64_t currentNumberSlots = 0;
  // Number slots of the target plan, when known.
  std::optional<std::int64_t> targetNumberSlots;
  std::optional<std::string> storeGroupId;
  // The catalogue price text of the target, for the renewal line.
  std::optional<std::string> listPrice;
  // The current plan is a Stripe plan set not to renew.
  bool currentPlanEnding = false;
};

struct ProviderSwitchInput {
  std::string subscriptionId = "bundle";
  ProviderSwitch required;
  std::optional<BillingCadence> targetCadence;
  std::optional<std::string> listPrice;
  std::optional<std::string> targetPlanName;
};

}  // namespace velmora::billing
