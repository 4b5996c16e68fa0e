#include "clientcore/core/providers/numbers_live_events.h"

#include <memory>
#include <utility>

#include "clientcore/core/events/billing_events.h"
#include "clientcore/core/events/live_refetch_limits.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "engine/async/coalescing_refresh.h"
#include "engine/async/settle.h"

namespace velmora {
namespace {

engine::Task<void> refetchNumbers(engine::ProviderContainer& container) {
  container.invalidate(registeredNumbersProvider);
  // Numbers nobody read yet are fetched when they are first read. Else the run lasts until the answer
  // lands (its failure is the provider's error state), so that the events meanwhile wait for one more run.
  if (!container.holds(registeredNumbersProvider)) co_return;
  engine::Task<RegisteredNumbersData> loading = container.future(registeredNumbersProvider);
  co_await engine::settle(std::move(loading));
}

}  // namespace

engine::Subscription refetchNumbersOnBillingEvents(engine::ProviderContainer& container) {
  engine::ProviderContainer* c = &container;
  // Held by the subscription: its fetch ends with it.
  auto refetches = std::make_shared<engine::CoalescingRefresh<>>(
      "numbers refetch", [c] { return refetchNumbers(*c); }, live::kLiveRefetchLimits);
  return live::billingEvents.on<live::SubscriptionUpdated>(
      container, [refetches](const live::SubscriptionUpdated&) {
        devInfo("SSE: Subscription updated", "LiveEvents");
        refetches->request();
      });
}

}  // namespace velmora
