#include "clientcore/core/navigation/post_auth_decision.h"

#include <exception>
#include <stdexcept>
#include <utility>

#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "engine/async/cancel_token.h"
#include "engine/async/errors.h"

namespace velmora {

namespace {

constexpr std::string_view kComponent = "FirstRun";

// A refused write (a key the store cannot hold) ends the operation, as any failed write would.
void storeFlag(engine::platform::Preferences* preferences, const std::string& key, bool value) {
  if (preferences && !preferences->setBool(key, value))
    throw std::runtime_error("The preferences store refused a first-run flag");
}

void removeFlag(engine::platform::Preferences* preferences, const std::string& key) {
  if (preferences && !preferences->remove(key))
    throw std::runtime_error("The preferences store refused to remove a first-run flag");
}

void clearFirstRunHold(PostAuthGate& gate) {
  if (gate.pending() == PostAuthDestination::firstRun) gate.clear();
}

engine::Task<PostAuthDestination> decide(ProfileFetch fetchProfile, std::string scope,
                                         std::optional<std::string> userId, PostAuthContext context) {
  if (scope == kDeviceManagementScope) co_return PostAuthDestination::deviceManagement;
  if (!userId || userId->empty()) co_return PostAuthDestination::login;

  engine::platform::Preferences* preferences = context.preferences.get();
  const std::string flagKey = firstRunOutcomesRespondedKey(*userId);
  // Read before anything is fetched, so that a slow or failing fetch decides from what was stored.
  const std::optional<bool> responded = preferences ? preferences->getBool(flagKey) : std::nullopt;

  std::optional<BasicProfile> profile;
  std::exception_ptr failure;
  try {
    engine::Task<BasicProfile> fetching = fetchProfile();
    profile.emplace(co_await std::move(fetching));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // Any failure of the fetch (a time limit included) decides from the flag; only the cancellation of this
    // decision itself ends it.
    const engine::CancelToken own = co_await engine::currentCancelToken();
    if (own.isCancelled()) std::rethrow_exception(failure);
    devWarn("Profile unavailable for the post-sign-in decision; deciding from the stored first-run answer",
            kComponent, nullptr, engine::describeException(failure));
    co_return responded == false ? PostAuthDestination::firstRun : PostAuthDestination::home;
  }

  if (!profile->hasMandatoryConsents()) co_return PostAuthDestination::legalConsent;
  if (profile->hasRespondedToFirstRunOutcomes()) {
    storeFlag(preferences, flagKey, true);
    co_return PostAuthDestination::home;
  }
  context.firstRun->setVariant(profile->firstRunVariant);
  if (profile->shouldAskFirstRunOutcomes()) {
    context.firstRun->ensureAttemptId();
    storeFlag(preferences, flagKey, false);
    co_return PostAuthDestination::firstRun;
  }
  LogPayload payload{
      {"event", "first_run.bypassed"}, {"flow_version", 1}, {"first_run_variant", profile->firstRunVariant}};
  devInfo("first_run.bypassed", kComponent, std::move(payload));
  removeFlag(preferences, flagKey);
  co_return PostAuthDestination::home;
}

}  // namespace

std::string onboardingCompletedKey(std::string_view userId) {
  return std::string(kOnboardingCompletedKeyPrefix) + std::string(userId);
}

std::string firstRunOutcomesRespondedKey(std::string_view userId) {
  return std::string(kFirstRunOutcomesRespondedKeyPrefix) + std::string(userId);
}

PostAuthContext postAuthContext(engine::ProviderContainer& container) {
  return PostAuthContext{.preferences = container.read(preferencesProvider),
                         .gate = container.read(postAuthGateProvider),
                         .firstRun = container.read(firstRunTelemetryContextProvider)};
}

engine::Task<PostAuthDestination> resolvePostAuthDestination(ProfileFetch fetchProfile, std::string scope,
                                                             std::optional<std::string> userId,
                                                             PostAuthContext context) {
  const std::shared_ptr<PostAuthGate> gate = context.gate;
  engine::Task<PostAuthDestination> deciding =
      decide(std::move(fetchProfile), std::move(scope), std::move(userId), std::move(context));
  const PostAuthDestination destination = co_await std::move(deciding);
  gate->set(destination);
  co_return destination;
}

engine::Task<void> persistFirstRunCompletion(RemoteSave saveRemote, std::string userId,
                                             PostAuthContext context, bool outcomesAnswered) {
  engine::Task<void> saving = saveRemote();
  co_await std::move(saving);
  clearFirstRunHold(*context.gate);
  storeFlag(context.preferences.get(), onboardingCompletedKey(userId), true);
  if (outcomesAnswered) storeFlag(context.preferences.get(), firstRunOutcomesRespondedKey(userId), true);
}

engine::Task<void> persistFirstRunOutcomeResponse(RemoteSave saveRemote, std::string userId,
                                                  PostAuthContext context) {
  engine::Task<void> saving = saveRemote();
  co_await std::move(saving);
  storeFlag(context.preferences.get(), firstRunOutcomesRespondedKey(userId), true);
  clearFirstRunHold(*context.gate);
}

}  // namespace velmora
