#pragma once

// The request the first run sends itself, on ApiClient's generic operations: the capabilities the user chose
// and the one to start with, written to the account's profile.
//
//   co_await updateFirstRunPreferences(api, {VelmoraCapability::calling}, VelmoraCapability::calling);

#include <memory>
#include <vector>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/models/capabilities/velmora_capability.h"
#include "engine/async/task.h"

namespace velmora::onboarding {

// The choice normalised (liveCallNotes becomes calling, the fixed order whatever the order given) and sent
// through ApiClient::updateProfile with the version of the first run's questions. Fails with ArgumentError
// ("primaryCapability") before sending when the primary is not among the preferred.
engine::Task<void> updateFirstRunPreferences(std::shared_ptr<ApiClient> api,
                                             std::vector<VelmoraCapability> preferredCapabilities,
                                             VelmoraCapability primaryCapability);

}  // namespace velmora::onboarding
