#include "clientcore/core/providers/billing_live_events.h"

#include "clientcore/core/events/billing_events.h"
#include "clientcore/core/providers/billing_providers.h"

namespace velmora {

engine::Subscription refreshBillingOnSubscriptionEvents(engine::ProviderContainer& container) {
  engine::ProviderContainer* c = &container;
  return live::billingEvents.on<live::SubscriptionUpdated>(container, [c](const live::SubscriptionUpdated&) {
    c->invalidate(subscriptionsProvider);
    c->invalidate(bundlesProvider);
    c->invalidate(creditRatesProvider);
    c->invalidate(creditPacksProvider);
  });
}

}  // namespace velmora
