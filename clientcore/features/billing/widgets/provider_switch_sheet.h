#pragma once

// The provider switch sheet: a plan change that moves a subscription from an app store to Stripe waits
// until the store subscription stops renewing. The sheet takes the user through the three steps: turn off
// renewal in the store, wait for the service to confirm it (polling the change attempt and following fresh
// subscription data), pay for the new plan in Stripe's hosted checkout. It closes with the flow's result.
//
//   std::optional<PlanChangeFlowResult> result =
//       co_await showProviderSwitchSheet(modal, container, {.required = needs.required, .planName = "Pro"});

#include <optional>
#include <string>

#include "clientcore/core/widgets/modal_context.h"
#include "clientcore/features/billing/records/plan_change_records.h"
#include "clientcore/features/billing/state/plan_change_inputs.h"
#include "clientcore/features/billing/state/plan_change_runner.h"
#include "clientcore/features/billing/state/provider_switch_rules.h"
#include "engine/async/task.h"
#include "engine/state/provider_container.h"

namespace velmora::billing {

engine::Task<std::optional<PlanChangeFlowResult>> showProviderSwitchSheet(
    const widgets::ModalContext& modal, engine::ProviderContainer& container, ProviderSwitchInput input);

}  // namespace velmora::billing
