#include "clientcore/features/profile/state/profile_edits_notifier.h"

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

namespace velmora::profile {

const engine::NotifierProvider<ProfileEditsNotifier> profileEditsProvider{"profileEditsProvider"};

void registerProfileEditsResets(UserScopedResets& resets) {
  resets.add(UserScopeSlot::numbersAndFeeds, {profileEditsProvider});
}

engine::Task<void> ProfileEditsNotifier::saveName(std::string name) {
  return engine::runOwned(alive(), sendName(std::move(name)), "profile name");
}

engine::Task<void> ProfileEditsNotifier::setCustomPassword(std::int64_t expirationDays,
                                                           std::string password) {
  return engine::runOwned(alive(), sendCustomPassword(expirationDays, std::move(password)),
                          "custom password");
}

void ProfileEditsNotifier::begin() {
  ProfileEditsState next = state();
  ++next.saving;
  setState(next);
}

void ProfileEditsNotifier::end(const std::exception_ptr& failure, std::string_view what) {
  ProfileEditsState next = state();
  --next.saving;
  if (failure) {
    devLog(std::string(what), kLogName,
           {.level = LogLevel::error, .error = engine::describeException(failure)});
    next.failure = failure;
    ++next.failures;
  }
  setState(next);
}

engine::Task<void> ProfileEditsNotifier::sendName(std::string name) {
  begin();
  const std::shared_ptr<ApiClient> api = ref().read(apiClientProvider);
  engine::Task<void> request = api->updateProfile(ProfileUpdate{.fullName = name});
  engine::JobOutcome<void> outcome = co_await engine::settle(std::move(request));
  end(outcome.error(), "Failed to save the profile name");
  if (outcome.failed()) std::rethrow_exception(outcome.error());
  if (const auto preferences = preferencesOrNone(ref(), "The display name", kLogName))
    preferences->setString(ApiClient::kUserDisplayNameKey, name);
  ref().invalidate(profileProvider);
}

engine::Task<void> ProfileEditsNotifier::sendCustomPassword(std::int64_t expirationDays,
                                                            std::string password) {
  begin();
  const std::shared_ptr<ApiClient> api = ref().read(apiClientProvider);
  engine::Task<nlohmann::json> request = api->setCustomPassword(expirationDays, std::move(password));
  engine::JobOutcome<nlohmann::json> outcome = co_await engine::settle(std::move(request));
  end(outcome.error(), "Failed to set the custom password");
  if (outcome.failed()) std::rethrow_exception(outcome.error());
  ref().invalidate(securityCodeStatusProvider);
}

}  // namespace velmora::profile
