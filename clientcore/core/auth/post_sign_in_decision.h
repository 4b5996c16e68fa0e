#pragma once

// decidePostSignIn: the one rule for where a signed-in user goes before the home tab. Every place that asks
// asks it, with what it knows: the sign-in checks with the service's answer to a sign-in, the start-up
// screen and the primary-tab scaffold with the session stored on this desktop (and then the profile), the
// REST client after a refresh and the desktop shell at start with the stored scope. Each carries the answer
// out its own way (a session event, the post-sign-in gate, a location); the router's global redirect only
// enforces what the gate holds, and the service's own verdicts (a 403 "device_limit_exceeded" or
// "account_pending_deletion") go the ways of the steps they name without another decision.
//
// The rules, first match wins:
//   1. a sign-in answer that schedules the account for deletion    -> deletionNotice
//   2. a session that may only manage devices (an answer of the service: any scope but "full"; a stored
//      session: "device_mgmt_only")                                -> deviceManagement
//   3. any other sign-in answer                                    -> startUp: the start-up screen decides
//                                                                     the rest from the stored session
//   4. no user id                                                  -> signIn
//   5. the profile could not be fetched: the first run when the stored first-run answer is open (false),
//      home otherwise (nothing stored changes, and a failed fetch never sends anyone to the legal
//      consent: the next profile load enforces the consents)
//   6. the profile not fetched yet                                 -> profile (fetch it and ask again)
//   7. a mandatory consent that is not current                     -> legalConsent
//   8. the first-run question answered                             -> home, record: answered
//   9. the service asks the first-run question                     -> firstRun, record: asked
//  10. otherwise                                                    -> home, record: bypassed
//
//   PostSignInDecision next = decidePostSignIn({.source = PostSignInSource::storedSession, .scope = scope,
//                                               .userId = userId});
//   if (next.step == PostSignInStep::profile) { /* fetch, then ask again with .profile */ }

#include <optional>
#include <string>
#include <string_view>

#include "clientcore/core/auth/post_auth_gate.h"
#include "clientcore/core/models/account/basic_profile.h"

namespace velmora {

enum class PostSignInSource {
  // The service's answer to a sign-in, a second factor, a new-device check or an OAuth sign-in.
  signInAnswer,
  // The session stored on this desktop, as the start-up finds it or a refresh left it.
  storedSession,
};

struct PostSignInFacts {
  PostSignInSource source = PostSignInSource::storedSession;
  // The session's scope; a stored session without one counts as "full".
  std::string scope = "full";
  std::optional<std::string> userId;
  // The date a pending deletion of the account takes effect (a sign-in answer's); none or empty: none.
  std::optional<std::string> deletionScheduledFor;
  // The account's profile once fetched; profileUnavailable when the fetch failed.
  std::optional<BasicProfile> profile;
  bool profileUnavailable = false;
  // The stored answer to the first-run question: true answered, false asked and still open, none unknown.
  std::optional<bool> firstRunAnswered;
};

enum class PostSignInStep {
  deletionNotice,
  deviceManagement,
  startUp,
  signIn,
  profile,
  legalConsent,
  firstRun,
  home
};

// What the first-run records become: unchanged, answered (the flag becomes true), asked (the flag becomes
// false and an attempt starts), or bypassed (the flag is removed and the bypass logged).
enum class FirstRunRecord { unchanged, answered, asked, bypassed };

struct PostSignInDecision {
  PostSignInStep step;
  FirstRunRecord record = FirstRunRecord::unchanged;

  bool operator==(const PostSignInDecision&) const = default;
};

PostSignInDecision decidePostSignIn(const PostSignInFacts& facts);

// Rule 2 for a stored session: whether `scope` may only manage devices.
bool storedScopeManagesDevicesOnly(std::string_view scope);

// The destination the post-sign-in gate holds for a step that ends the decision (device management, sign-in,
// legal consent, first run, home); none for the others (deletionNotice, startUp, profile).
std::optional<PostAuthDestination> gateDestination(PostSignInStep step);

}  // namespace velmora
