#pragma once

// The plan change sheet: the sheet in which the user reviews and confirms one change of one subscription
// group (an upgrade now, a switch at renewal, a switch now or a cancellation). It asks the service for a
// priced preview, shows it, sends the confirmation with the preview's quote, follows the answer (polling a
// change attempt, opening a hosted invoice, asking which numbers to keep) and ends with the flow's result.
//
//   PlanChangeSheetInput input{.group = "bundle", .decision = tile, .targetPlanName = "Pro", ...};
//   std::optional<PlanChangeFlowResult> result = co_await showPlanChangeSheet(modal, container, input);
//   if (result) handleResult(*result);  // nothing: dismissed
//
// The plan tab's tile actions open it; the sheet owns everything it shows and drops what arrives after it
// is gone.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "clientcore/core/api/billing_formats.h"
#include "clientcore/core/utils/utc_instant.h"
#include "clientcore/core/widgets/modal_context.h"
#include "clientcore/features/billing/state/plan_change_inputs.h"
#include "clientcore/features/billing/state/plan_change_policy.h"
#include "clientcore/features/billing/state/plan_change_runner.h"
#include "engine/async/task.h"
#include "engine/state/provider_container.h"

namespace velmora::billing {

// Opens the sheet for `input` and waits for its result; nothing when the user closed it without one.
engine::Task<std::optional<PlanChangeFlowResult>> showPlanChangeSheet(const widgets::ModalContext& modal,
                                                                      engine::ProviderContainer& container,
                                                                      PlanChangeSheetInput input);

}  // namespace velmora::billing
