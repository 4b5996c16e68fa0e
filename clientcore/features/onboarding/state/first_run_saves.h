#pragma once

// The first run's writes to the account's profile, each as the RemoteSave that the first run's records
// (persistFirstRunCompletion, persistFirstRunOutcomeResponse) await before they note the answer on this
// desktop. Each holds the container's REST client, read when it is made, and sends nothing until called.
//
//   co_await persistFirstRunCompletion(firstRunSkipSave(container), userId, postAuthContext(container),
//   true);

#include <vector>

#include "clientcore/core/models/velmora_capability.h"
#include "clientcore/core/navigation/post_auth_decision.h"
#include "engine/state/provider_container.h"

namespace velmora::onboarding {

// The capabilities chosen and the one to start with (updateFirstRunPreferences, api/onboarding_requests.h).
RemoteSave firstRunChoiceSave(engine::ProviderContainer& container, std::vector<VelmoraCapability> selection,
                              VelmoraCapability primary);
// The first run completed with the version of its questions: a skip, or a start on one capability.
RemoteSave firstRunSkipSave(engine::ProviderContainer& container);
// The first run completed, from its last step (the notifications permission).
RemoteSave firstRunCompletionSave(engine::ProviderContainer& container);

}  // namespace velmora::onboarding
