#pragma once

// The registered numbers follow the billing's live events themselves: a changed subscription may have added
// or ended numbers, so registeredNumbersProvider fetches them again. One fetch runs at a time and one more is
// queued: a burst of events costs two fetches.
//
//   engine::Subscription numbers = refetchNumbersOnBillingEvents(container);
//
// The start-up subscribes once, when the signed-in services start.

#include "engine/async/subscription.h"
#include "engine/state/provider_container.h"

namespace velmora {

engine::Subscription refetchNumbersOnBillingEvents(engine::ProviderContainer& container);

}  // namespace velmora
