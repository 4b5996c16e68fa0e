/*
 * Works out where a stored session goes after sign-in and keeps the per-user flags and telemetry
 * that go with the answer. The rule itself is asked through decidePostSignIn; the code here
 * gathers its facts, carries out the record it names and puts the destination in the gate. The two
 * persist functions run later, once the user has acted, and touch flags and gate only after the
 * remote save has succeeded. A null preferences store is tolerated throughout, while a refused
 * write throws.
 */
#include "clientcore/core/navigation/post_auth_decision.h"

#include <exception>
#include <stdexcept>
#include <utility>

#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/auth/post_sign_in_decision.h"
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
  // A gate holding any other destination is left alone, so finishing the first run cannot discard
  // it.
  if (gate.pending() == PostAuthDestination::firstRun) gate.clear();
}

// Carries out the records of a decision that read the profile.
void keepFirstRunRecord(const PostSignInDecision& decision, const BasicProfile& profile,
                        engine::platform::Preferences* preferences, const std::string& flagKey,
                        FirstRunTelemetryContext& firstRun) {
  switch (decision.record) {
    case FirstRunRecord::unchanged:
      return;
    case FirstRunRecord::answered:
      storeFlag(preferences, flagKey, true);
      return;
    case FirstRunRecord::asked:
      // The variant and attempt id go into the shared context before the flag is written, so a
      // refused write does not keep them from later events. Deciding again in the same process
      // keeps the id already made.
      firstRun.setVariant(profile.firstRunVariant);
      firstRun.ensureAttemptId();
      // False is not the same as no flag: a later decision whose fetch fails leads back to the
      // first run on false, but home when the flag is absent.
      storeFlag(preferences, flagKey, false);
      return;
    case FirstRunRecord::bypassed: {
      firstRun.setVariant(profile.firstRunVariant);
      LogPayload payload{{"event", "first_run.bypassed"},
                         {"flow_version", 1},
                         {"first_run_variant", profile.firstRunVariant}};
      devInfo("first_run.bypassed", kComponent, std::move(payload));
      removeFlag(preferences, flagKey);
      return;
    }
  }
}

// The destination of a step that ends the decision.
PostAuthDestination destinationOf(PostSignInStep step) {
  const std::optional<PostAuthDestination> destination = gateDestination(step);
  // Reached when the rule still names a step that has no destination, such as asking for the
  // profile a second time.
  if (!destination) throw std::logic_error("The post-sign-in decision of a stored session went unfinished");
  return *destination;
}

engine::Task<PostAuthDestination> decide(ProfileFetch fetchProfile, std::string scope,
                                         std::optional<std::string> userId, PostAuthContext context) {
  PostSignInFacts facts{
      .source = PostSignInSource::storedSession, .scope = std::move(scope), .userId = userId};
  const PostSignInDecision first = decidePostSignIn(facts);
  // A session that the rule settles from scope and user id alone ends here, with no fetch and no
  // flag read or written.
  if (first.step != PostSignInStep::profile) co_return destinationOf(first.step);

  engine::platform::Preferences* preferences = context.preferences.get();
  // Dereferencing relies on the rule asking for the profile only when there is a user id; without
  // one it answers login above.
  const std::string flagKey = firstRunOutcomesRespondedKey(*userId);
  // Read before anything is fetched, so that a slow or failing fetch decides from what was stored.
  facts.firstRunAnswered = preferences ? preferences->getBool(flagKey) : std::nullopt;

  // The failure is carried out of the handler because C++ does not allow co_await inside a catch
  // block, and the cancel token below has to be awaited.
  std::exception_ptr failure;
  try {
    engine::Task<BasicProfile> fetching = fetchProfile();
    facts.profile.emplace(co_await std::move(fetching));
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
    facts.profileUnavailable = true;
  }

  // The second call sees the same facts plus either the profile or profileUnavailable, so it can
  // name a final step.
  const PostSignInDecision decision = decidePostSignIn(facts);
  // After a failed fetch no record is kept, so the stored flag survives as it was for the next
  // attempt.
  if (facts.profile) keepFirstRunRecord(decision, *facts.profile, preferences, flagKey, *context.firstRun);
  co_return destinationOf(decision.step);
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
  // Taken before the context is moved into the task, which would leave context.gate empty. The
  // gate is set only once the decision has finished, so one that throws leaves it as it was.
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
  // The hold is released before the flags are written, so a refused write still throws but no
  // longer leaves the first run pending.
  clearFirstRunHold(*context.gate);
  storeFlag(context.preferences.get(), onboardingCompletedKey(userId), true);
  if (outcomesAnswered) storeFlag(context.preferences.get(), firstRunOutcomesRespondedKey(userId), true);
}

engine::Task<void> persistFirstRunOutcomeResponse(RemoteSave saveRemote, std::string userId,
                                                  PostAuthContext context) {
  engine::Task<void> saving = saveRemote();
  co_await std::move(saving);
  // Here the flag comes first: if the store refuses it, the exception leaves the gate still
  // holding the first run.
  storeFlag(context.preferences.get(), firstRunOutcomesRespondedKey(userId), true);
  clearFirstRunHold(*context.gate);
}

}  // namespace velmora
