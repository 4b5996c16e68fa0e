#pragma once

// The billing state follows the subscription events itself: a changed subscription may change the plans on
// offer, the credit rates and the packs as well as the account's own plans, so "subscription_updated"
// invalidates subscriptionsProvider, bundlesProvider, creditRatesProvider and creditPacksProvider (the
// wallet's availability follows the subscriptions). The registered numbers follow the same event on their
// own (numbers_live_events.h), which also writes the event's log line.
//
//   engine::Subscription billing = refreshBillingOnSubscriptionEvents(container);
//
// The start-up subscribes once, when the signed-in services start.

#include "engine/async/subscription.h"
#include "engine/state/provider_container.h"

namespace velmora {

engine::Subscription refreshBillingOnSubscriptionEvents(engine::ProviderContainer& container);

}  // namespace velmora
