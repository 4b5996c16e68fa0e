#pragma once

// Where a signed-in user goes before the home tab, and the records of the first run that change it.
//
// resolvePostAuthDestination asks the one post-sign-in rule (decidePostSignIn, in
// core/auth/post_sign_in_decision.h) with the session scope and the user id, fetches the profile when the
// rule needs it and asks again with the profile and the per-user first-run flag in the preferences store,
// keeps the first-run records the rule names, holds the result in the PostAuthGate (home empties it) and
// returns it. The splash screen calls it with a profile fetch limited in time, the primary-tab scaffold
// without a limit; a fetch that fails decides from the stored flag alone and never sends the user to the
// legal consent (the next profile load enforces the consents, ConsentRecheck::enforce). The first-run screens
// call persistFirstRunCompletion / persistFirstRunOutcomeResponse after their own write to the service.
//
//   PostAuthContext context = postAuthContext(container);
//   PostAuthDestination next = co_await resolvePostAuthDestination(fetch, scope, userId, context);
//   router.go(std::string(postAuthDestinationPath(next)));
//
// Per-user flags (the user id appended to the key): "onboarding_completed_<id>" once the first run was
// completed on this desktop; "first_run_outcomes_v1_responded_<id>" true when the first-run question was
// answered, false while the service asks it and it is open, absent when unknown or not asked.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "clientcore/core/auth/post_auth_gate.h"
#include "clientcore/core/models/account/basic_profile.h"
#include "clientcore/core/navigation/first_run_telemetry_context.h"
#include "engine/async/task.h"
#include "engine/platform/preferences.h"
#include "engine/state/provider_container.h"

namespace velmora {

inline constexpr std::string_view kOnboardingCompletedKeyPrefix = "onboarding_completed_";
inline constexpr std::string_view kFirstRunOutcomesRespondedKeyPrefix = "first_run_outcomes_v1_responded_";

std::string onboardingCompletedKey(std::string_view userId);
std::string firstRunOutcomesRespondedKey(std::string_view userId);

// What the decision and the first-run records work on. A null store reads as empty and keeps nothing.
struct PostAuthContext {
  std::shared_ptr<engine::platform::Preferences> preferences;
  std::shared_ptr<PostAuthGate> gate;
  std::shared_ptr<FirstRunTelemetryContext> firstRun;
};

// The container's preferences store, post-sign-in gate and first-run telemetry context.
PostAuthContext postAuthContext(engine::ProviderContainer& container);

using ProfileFetch = std::function<engine::Task<BasicProfile>()>;
using RemoteSave = std::function<engine::Task<void>()>;

// The rule's answer for a stored session: device management for the limited scope (whatever the user id),
// login without a user id, else by the profile: legal consent while a mandatory consent is not current, home
// once the first-run question was answered (the flag becomes true), the first run while the service asks it
// (the flag becomes false, the attempt id is made), home otherwise (the flag is removed and
// "first_run.bypassed" logged). The stored flag decides when the fetch fails: the first run when it is false,
// home otherwise. Cancelling the
// calling chain ends it with CancelledError instead.
engine::Task<PostAuthDestination> resolvePostAuthDestination(ProfileFetch fetchProfile, std::string scope,
                                                             std::optional<std::string> userId,
                                                             PostAuthContext context);

// After saveRemote succeeded: empties a gate that holds the first run, marks the onboarding completed and,
// with outcomesAnswered, the first-run question answered. A failure of saveRemote passes to the caller with
// nothing changed.
engine::Task<void> persistFirstRunCompletion(RemoteSave saveRemote, std::string userId,
                                             PostAuthContext context, bool outcomesAnswered = false);

// After saveRemote succeeded: marks the first-run question answered and empties a gate that holds the first
// run. A failure of saveRemote passes to the caller with nothing changed.
engine::Task<void> persistFirstRunOutcomeResponse(RemoteSave saveRemote, std::string userId,
                                                  PostAuthContext context);

}  // namespace velmora
