#pragma once

// The live item events in the action lists: created, updated and deleted action items and calendar events,
// a batch of deleted events, the items of a call's analysis ("items_sync") and a job's status each change
// the feed and the categorised view alike (the feed first), and an active search runs again after every one
// of them. The calendar follows the same events itself; the conversation markers are core's.
//
//   for (engine::Subscription& s : applyLiveItemEvents(container)) subscriptions.push_back(std::move(s));
//
// Lists that nobody has made yet are left alone (they load fresh when first read). A record that cannot be
// read is logged and skipped; the other records of the same event are still applied.

#include <vector>

#include "clientcore/core/models/actions/action_response.h"
#include "engine/async/subscription.h"
#include "engine/state/provider_container.h"

namespace velmora::actions {

std::vector<engine::Subscription> applyLiveItemEvents(engine::ProviderContainer& container);

// The feed record of a job's status event: type "job", the job's id, objective, status, category, actor and
// called number, created now when the event does not say. Fails like ActionResponse::fromJson.
ActionResponse jobRecordOf(const nlohmann::json& payload);

}  // namespace velmora::actions
