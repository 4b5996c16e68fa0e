#pragma once

// The plan and the wallet follow the budget of the call on: a new credit reservation (a paid call begins or
// its funding changes) or a budget that becomes stopped or running again changes what the account holds, so
// subscriptionsProvider is invalidated (the wallet's availability follows the subscriptions) and the keypad,
// the plan tab and the credits show the balance of after the call. A budget update that changes neither (a
// tightened deadline, the same budget again) fetches nothing.
//
//   engine::Subscription budgets = refreshBillingOnCallBudgets(container, voip.calls().budgetStream());
//
// The signed-in services subscribe once, with the softphone, for the life of the process; the stream's
// owner outlives the subscription.

#include <optional>

#include "clientcore/core/models/calls/call_budget.h"
#include "engine/async/broadcast.h"
#include "engine/async/subscription.h"
#include "engine/state/provider_container.h"

namespace velmora {

[[nodiscard]] engine::Subscription refreshBillingOnCallBudgets(
    engine::ProviderContainer& container, engine::Broadcast<std::optional<CallBudget>>& budgets);

}  // namespace velmora
