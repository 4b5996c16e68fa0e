#pragma once

// The calendar follows the live events of action items and calendar events itself: a created or updated
// record, and each entry of an "items_sync", is filed into its cached month (applyServerItem); a deleted
// action item leaves every month; a deleted event and a batch deletion leave every month and reload the
// shown months when a series was hit (applyServerRemoval). A record that cannot be read is skipped with one
// log line; the other entries of its message still count.
//
//   for (engine::Subscription& one : followCalendarLiveEvents(container)) keep.push_back(std::move(one));

#include <vector>

#include "engine/async/subscription.h"
#include "engine/state/provider_container.h"

namespace velmora::calendar {

std::vector<engine::Subscription> followCalendarLiveEvents(engine::ProviderContainer& container);

}  // namespace velmora::calendar
