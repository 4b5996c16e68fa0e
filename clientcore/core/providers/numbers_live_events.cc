#include "clientcore/core/providers/numbers_live_events.h"

#include "clientcore/core/events/billing_events.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/providers/numbers_providers.h"

namespace velmora {

engine::Subscription refetchNumbersOnBillingEvents(engine::ProviderContainer& container) {
  engine::ProviderContainer* c = &container;
  return live::billingEvents.on<live::SubscriptionUpdated>(container, [c](const live::SubscriptionUpdated&) {
    devInfo("SSE: Subscription updated", "LiveEvents");
    c->invalidate(registeredNumbersProvider);
  });
}

}  // namespace velmora
