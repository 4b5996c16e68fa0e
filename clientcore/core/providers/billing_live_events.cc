#include "clientcore/core/providers/billing_live_events.h"

#include <memory>
#include <utility>

#include "clientcore/core/events/billing_events.h"
#include "clientcore/core/events/live_refetch_limits.h"
#include "clientcore/core/providers/billing_providers.h"
#include "engine/async/coalescing_refresh.h"
#include "engine/async/settle.h"

namespace velmora {
namespace {

// Waits for the load of a provider that was invalidated, when something holds it; one nobody read yet loads
// when it is first read. Its failure is the provider's error state, nothing of this run's.
template <typename T>
engine::Task<void> landed(engine::ProviderContainer& container, const engine::FutureProvider<T>& provider) {
  if (!container.holds(provider)) co_return;
  engine::Task<T> loading = container.future(provider);
  co_await engine::settle(std::move(loading));
}

engine::Task<void> reloadBilling(engine::ProviderContainer& container) {
  container.invalidate(subscriptionsProvider);
  container.invalidate(bundlesProvider);
  container.invalidate(creditRatesProvider);
  container.invalidate(creditPacksProvider);
  // The run lasts until the loads land, so that the events meanwhile wait for one more run after them.
  co_await landed(container, subscriptionsProvider);
  co_await landed(container, bundlesProvider);
  co_await landed(container, creditRatesProvider);
  co_await landed(container, creditPacksProvider);
}

}  // namespace

engine::Subscription refreshBillingOnSubscriptionEvents(engine::ProviderContainer& container) {
  engine::ProviderContainer* c = &container;
  // Held by the subscription: its reload ends with it.
  auto reloads = std::make_shared<engine::CoalescingRefresh<>>(
      "billing reload", [c] { return reloadBilling(*c); }, live::kLiveRefetchLimits);
  return live::billingEvents.on<live::SubscriptionUpdated>(
      container, [reloads](const live::SubscriptionUpdated&) { reloads->request(); });
}

}  // namespace velmora
