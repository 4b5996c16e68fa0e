/*
 * Saves the display name in a coroutine owned by the session: it raises the saving counter, sends
 * the request, lowers the counter and records any failure in the state, and after a success stores
 * the name locally and reloads the profile.
 */
#include "clientcore/features/profile/state/profile_name_notifier.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <utility>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/core/providers/account_providers.h"
#include "engine/async/errors.h"
#include "engine/async/run_owned.h"
#include "engine/async/settle.h"

namespace velmora {

const engine::NotifierProvider<ProfileNameNotifier> profileNameProvider{"profileNameProvider"};

void registerProfileNameResets(UserScopedResets& resets) {
  resets.add(UserScopeSlot::numbersAndFeeds, {profileNameProvider});
}

engine::Task<void> ProfileNameNotifier::saveName(std::string name) {
  return engine::runOwned(alive(), send(std::move(name)), "profile name");
}

engine::Task<void> ProfileNameNotifier::send(std::string name) {
  ProfileNameState started = state();
  ++started.saving;
  setState(started);
  const std::shared_ptr<ApiClient> api = ref().read(apiClientProvider);
  engine::Task<void> request = api->updateProfile(nlohmann::json{{"full_name", name}});
  // Takes the failure as a value, so the counter below is lowered on both paths.
  engine::JobOutcome<void> outcome = co_await engine::settle(std::move(request));
  // The state is read again because another save may have changed it during the wait; reusing
  // `started` would undo that change.
  ProfileNameState ended = state();
  --ended.saving;
  if (outcome.failed()) {
    devLog("Failed to save the profile name", kLogName,
           {.level = LogLevel::error, .error = engine::describeException(outcome.error())});
    ended.failure = outcome.error();
    ++ended.failures;
    // Published before the rethrow, which leaves the coroutine and would otherwise skip it.
    setState(ended);
    std::rethrow_exception(outcome.error());
  }
  setState(ended);
  if (const auto preferences = preferencesOrNone(ref(), "The display name", kLogName))
    preferences->setString(ApiClient::kUserDisplayNameKey, name);
  ref().invalidate(profileProvider);
}

}  // namespace velmora
