#pragma once

// The billing state follows the subscription events itself: a changed subscription may change the plans on
// offer, the credit rates and the packs as well as the account's own plans, so "subscription_updated"
// invalidates subscriptionsProvider, bundlesProvider, creditRatesProvider and creditPacksProvider (the
// wallet's availability follows the subscriptions). One reload runs at a time, until the loads of the held
// providers land, and one more is queued: a burst of events costs two loads of each. The registered numbers
// follow the same event on their own (numbers_live_events.h), which also writes the event's log line.
//
//   engine::Subscription billing = refreshBillingOnSubscriptionEvents(container);
//
// The start-up subscribes once, when the signed-in services start.

#include "engine/async/subscription.h"
#include "engine/state/provider_container.h"

namespace velmora {

engine::Subscription refreshBillingOnSubscriptionEvents(engine::ProviderContainer& container);

}  // namespace velmora
