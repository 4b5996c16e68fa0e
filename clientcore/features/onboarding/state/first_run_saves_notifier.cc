/*
 * Turns each of the first run's three answers into a profile write and hands it, with the user id
 * and the post-auth context, to a persist helper run as the notifier's own work. The API client is
 * read when the method is called and copied into the write. The notifier's state is not touched
 * here, so callers learn the outcome from the returned task.
 */
#include "clientcore/features/onboarding/state/first_run_saves_notifier.h"

#include <memory>
#include <utility>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/models/account/profile_update.h"
#include "clientcore/core/navigation/post_auth_decision.h"
#include "clientcore/features/onboarding/api/onboarding_requests.h"

namespace velmora::onboarding {

// Each write is a lambda made here, outside the coroutines that await it: a lambda that copies a coroutine's
// parameter inside the coroutine is destroyed twice by GCC 12.

FirstRunSavesNotifier::FirstRunSavesNotifier(engine::Ref ref)
    : Notifier(std::move(ref), FirstRunSavesState{}) {}

engine::Task<void> FirstRunSavesNotifier::saveChoice(std::string userId,
                                                     std::vector<VelmoraCapability> selection,
                                                     VelmoraCapability primary) {
  // Nothing is sent on this line: the request is built when the lambda is called, from the list it
  // took over.
  RemoteSave save = [api = ref().read(apiClientProvider), selection = std::move(selection), primary] {
    return updateFirstRunPreferences(api, selection, primary);
  };
  return runOwnWork(
      persistFirstRunOutcomeResponse(std::move(save), std::move(userId), postAuthContext(ref().container())),
      "first run choice");
}

engine::Task<void> FirstRunSavesNotifier::skip(std::string userId) {
  RemoteSave save = [api = ref().read(apiClientProvider)] {
    // The outcomes version goes with the flag here; complete() sends the flag alone.
    return api->updateProfile(ProfileUpdate{.firstRunCompleted = true, .firstRunOutcomesVersion = 1});
  };
  // The closing true is passed for a skip; complete() leaves that argument to its default.
  return runOwnWork(
      persistFirstRunCompletion(std::move(save), std::move(userId), postAuthContext(ref().container()), true),
      "first run skip");
}

engine::Task<void> FirstRunSavesNotifier::complete(std::string userId) {
  RemoteSave save = [api = ref().read(apiClientProvider)] {
    return api->updateProfile(ProfileUpdate{.firstRunCompleted = true});
  };
  return runOwnWork(
      persistFirstRunCompletion(std::move(save), std::move(userId), postAuthContext(ref().container())),
      "first run completion");
}

}  // namespace velmora::onboarding
