/*
 * Listens to the call budgets and invalidates the subscriptions when the reservation or the
 * stopped state differs from the last one seen; other changes of a budget cause no reload.
 */
#include "clientcore/core/providers/call_budget_billing_refresh.h"

#include <memory>
#include <string>

#include "clientcore/core/providers/billing_providers.h"

namespace velmora {
namespace {

// What of a budget says the account's balance moved: its reservation and whether it is stopped.
struct BudgetMark {
  std::optional<std::string> reservationId;
  bool stopped = false;
  bool operator==(const BudgetMark&) const = default;
};

BudgetMark markOf(const std::optional<CallBudget>& budget) {
  // No budget gives the same mark as a running budget without a reservation, so moving between
  // those two reloads nothing.
  if (!budget) return {};
  return {budget->reservationId(), budget->isStopped()};
}

}  // namespace

engine::Subscription refreshBillingOnCallBudgets(engine::ProviderContainer& container,
                                                 engine::Broadcast<std::optional<CallBudget>>& budgets) {
  // Starts as the mark of no budget. The sequence none, r1, r1, r1 stopped, none therefore
  // invalidates three times: at the first r1, at the stop and at the end.
  auto last = std::make_shared<BudgetMark>();
  // The container is held by reference and must outlive the subscription; the mark is shared, so
  // it lives as long as the listener.
  return budgets.listen([&container, last](const std::optional<CallBudget>& budget) {
    const BudgetMark next = markOf(budget);
    if (next == *last) return;
    *last = next;
    container.invalidate(subscriptionsProvider);
  });
}

}  // namespace velmora
