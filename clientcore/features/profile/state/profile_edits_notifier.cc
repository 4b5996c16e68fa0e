/*
 * Runs the account edits as coroutines handed to runOwned together with the notifier's alive()
 * token, so that an edit is not tied to the caller that awaits it. Each one counts itself in with
 * begin, sends its request, and counts itself out with end before a failure is rethrown. On
 * success it invalidates the provider whose data the edit changed. The counters and the last
 * failure live in the shared notifier state, which overlapping edits update in turn.
 */
#include "clientcore/features/profile/state/profile_edits_notifier.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <utility>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/features/profile/api/profile_requests.h"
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

engine::Task<void> ProfileEditsNotifier::deleteCustomPassword() {
  return engine::runOwned(alive(), sendPasswordRemoval(), "custom password removal");
}

engine::Task<void> ProfileEditsNotifier::changeAvatar(std::optional<std::string> path) {
  return engine::runOwned(alive(), sendAvatar(std::move(path)), "profile picture");
}

engine::Task<void> ProfileEditsNotifier::adoptTimeZone(std::string ianaName) {
  return engine::runOwned(alive(), sendTimeZone(std::move(ianaName)), "profile time zone");
}

// `also` points to a second counter to raise along with saving, or is null for none. Counters
// rather than flags let edits overlap: with two under way saving is 2, and it returns to 0 after
// both end.
void ProfileEditsNotifier::begin(int ProfileEditsState::*also) {
  ProfileEditsState next = state();
  ++next.saving;
  if (also) ++(next.*also);
  setState(next);
}

// Needs one call for each begin, with the same `also`, whether the edit succeeded or not. A null
// `failure` means success and just lowers the counters.
void ProfileEditsNotifier::end(const std::exception_ptr& failure, std::string_view what, bool told,
                               int ProfileEditsState::*also) {
  // Read afresh, not kept from begin: another edit may have started during the request. If saving
  // went from 1 to 2 meanwhile, it must drop to 1 here; an older copy would lose that edit.
  ProfileEditsState next = state();
  --next.saving;
  if (also) --(next.*also);
  if (failure) {
    devLog(std::string(what), kLogName,
           {.level = LogLevel::error, .error = engine::describeException(failure)});
    if (told) {
      next.failure = failure;
      // The count changes even when the same exception is stored again, so listeners can tell a
      // new failure from the last one.
      ++next.failures;
    }
  }
  setState(next);
}

engine::Task<void> ProfileEditsNotifier::sendName(std::string name) {
  begin();
  const std::shared_ptr<ApiClient> api = ref().read(apiClientProvider);
  engine::Task<void> request = api->updateProfile(ProfileUpdate{.fullName = name});
  // settle turns a failed request into an outcome instead of an exception, so end is reached
  // either way. A throw at this point would leave saving raised.
  engine::JobOutcome<void> outcome = co_await engine::settle(std::move(request));
  end(outcome.error(), "Failed to save the profile name");
  // Thrown after end has lowered the counter, and before the preference and the reload, which are
  // for a saved name.
  if (outcome.failed()) std::rethrow_exception(outcome.error());
  // Without a preference store the name is not kept locally, but the profile is still reloaded.
  if (const auto preferences = preferencesOrNone(ref(), "The display name", kLogName))
    preferences->setString(ApiClient::kUserDisplayNameKey, name);
  ref().invalidate(profileProvider);
}

engine::Task<void> ProfileEditsNotifier::sendCustomPassword(std::int64_t expirationDays,
                                                            std::string password) {
  begin();
  const std::shared_ptr<ApiClient> api = ref().read(apiClientProvider);
  engine::Task<void> request = profile::setCustomPassword(api, expirationDays, std::move(password));
  engine::JobOutcome<void> outcome = co_await engine::settle(std::move(request));
  end(outcome.error(), "Failed to set the custom password");
  // On failure the security code status is left as it was; the reload below follows a password the
  // server accepted.
  if (outcome.failed()) std::rethrow_exception(outcome.error());
  ref().invalidate(securityCodeStatusProvider);
}

engine::Task<void> ProfileEditsNotifier::sendPasswordRemoval() {
  begin();
  const std::shared_ptr<ApiClient> api = ref().read(apiClientProvider);
  engine::Task<void> request = profile::deleteCustomPassword(api);
  engine::JobOutcome<void> outcome = co_await engine::settle(std::move(request));
  end(outcome.error(), "Failed to remove the custom password");
  if (outcome.failed()) std::rethrow_exception(outcome.error());
  ref().invalidate(securityCodeStatusProvider);
}

engine::Task<void> ProfileEditsNotifier::sendAvatar(std::optional<std::string> path) {
  begin(&ProfileEditsState::avatarSaving);
  const std::shared_ptr<ApiClient> api = ref().read(apiClientProvider);
  // Holds the exception past the catch block, so that both branches share the one call to end and
  // the rethrow follows it.
  std::exception_ptr failure;
  try {
    if (path) {
      engine::Task<void> upload = profile::uploadAvatar(api, *path);
      co_await std::move(upload);
    } else {
      engine::Task<void> removal = profile::deleteAvatar(api);
      co_await std::move(removal);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // Passes the same avatarSaving pointer as begin, or the picture would seem to be changing for
  // good. With `told` false, the state's failure and failures stay untouched.
  end(failure, "Failed to change the profile picture", false, &ProfileEditsState::avatarSaving);
  if (failure) std::rethrow_exception(failure);
  ref().invalidate(profileProvider);
}

engine::Task<void> ProfileEditsNotifier::sendTimeZone(std::string ianaName) {
  begin();
  const std::shared_ptr<ApiClient> api = ref().read(apiClientProvider);
  engine::Task<void> request = api->updateProfile(ProfileUpdate{.timezone = ianaName});
  engine::JobOutcome<void> outcome = co_await engine::settle(std::move(request));
  // `told` is false here too, so a failed time zone does not raise the failures count.
  end(outcome.error(), "Failed to update timezone", false);
  if (outcome.failed()) std::rethrow_exception(outcome.error());
  ref().invalidate(profileProvider);
}

}  // namespace velmora::profile
