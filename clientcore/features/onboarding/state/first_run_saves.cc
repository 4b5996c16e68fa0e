#include "clientcore/features/onboarding/state/first_run_saves.h"

#include <memory>
#include <utility>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/models/profile_update.h"
#include "clientcore/features/onboarding/api/onboarding_requests.h"

namespace velmora::onboarding {

// Each write is a lambda made here, outside the coroutines that await it: a lambda that copies a coroutine's
// parameter inside the coroutine is destroyed twice by GCC 12.

RemoteSave firstRunChoiceSave(engine::ProviderContainer& container, std::vector<VelmoraCapability> selection,
                              VelmoraCapability primary) {
  return [api = container.read(apiClientProvider), selection = std::move(selection), primary] {
    return updateFirstRunPreferences(api, selection, primary);
  };
}

RemoteSave firstRunSkipSave(engine::ProviderContainer& container) {
  return [api = container.read(apiClientProvider)] {
    return api->updateProfile(ProfileUpdate{.firstRunCompleted = true, .firstRunOutcomesVersion = 1});
  };
}

RemoteSave firstRunCompletionSave(engine::ProviderContainer& container) {
  return [api = container.read(apiClientProvider)] {
    return api->updateProfile(ProfileUpdate{.firstRunCompleted = true});
  };
}

}  // namespace velmora::onboarding
