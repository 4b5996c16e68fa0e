#pragma once

// The change markers (change_marker_providers.h) follow the live events themselves: a job's status change
// marks the job; a created or updated action item or calendar event, and a call's analysis, mark the
// conversation of the call they came from ("call_sid", when the event has a non-empty one). Deletions mark
// nothing (they name no call); they are only logged.
//
//   std::vector<engine::Subscription> markers = markChangesOfLiveEvents(container);
//
// The start-up subscribes once, when the signed-in services start; the markers act on the container's
// current providers whenever an event arrives, so they always reach the current user's state.

#include <vector>

#include "engine/async/subscription.h"
#include "engine/state/provider_container.h"

namespace velmora {

std::vector<engine::Subscription> markChangesOfLiveEvents(engine::ProviderContainer& container);

}  // namespace velmora
