#include "clientcore/core/auth/post_sign_in_decision.h"

#include "clientcore/core/auth/auth_token_response.h"

namespace velmora {

bool storedScopeManagesDevicesOnly(std::string_view scope) {
  return scope == AuthTokenResponse::kDeviceManagementScope;
}

PostSignInDecision decidePostSignIn(const PostSignInFacts& facts) {
  const bool answer = facts.source == PostSignInSource::signInAnswer;
  if (answer && facts.deletionScheduledFor && !facts.deletionScheduledFor->empty())
    return {PostSignInStep::deletionNotice};
  const bool devicesOnly =
      answer ? facts.scope != AuthTokenResponse::kFullScope : storedScopeManagesDevicesOnly(facts.scope);
  if (devicesOnly) return {PostSignInStep::deviceManagement};
  if (answer) return {PostSignInStep::startUp};
  if (!facts.userId || facts.userId->empty()) return {PostSignInStep::signIn};
  if (facts.profileUnavailable)
    return {facts.firstRunAnswered == false ? PostSignInStep::firstRun : PostSignInStep::home};
  if (!facts.profile) return {PostSignInStep::profile};
  const BasicProfile& profile = *facts.profile;
  if (!profile.hasMandatoryConsents()) return {PostSignInStep::legalConsent};
  if (profile.hasRespondedToFirstRunOutcomes()) return {PostSignInStep::home, FirstRunRecord::answered};
  if (profile.shouldAskFirstRunOutcomes()) return {PostSignInStep::firstRun, FirstRunRecord::asked};
  return {PostSignInStep::home, FirstRunRecord::bypassed};
}

std::optional<PostAuthDestination> gateDestination(PostSignInStep step) {
  switch (step) {
    case PostSignInStep::deviceManagement:
      return PostAuthDestination::deviceManagement;
    case PostSignInStep::signIn:
      return PostAuthDestination::login;
    case PostSignInStep::legalConsent:
      return PostAuthDestination::legalConsent;
    case PostSignInStep::firstRun:
      return PostAuthDestination::firstRun;
    case PostSignInStep::home:
      return PostAuthDestination::home;
    case PostSignInStep::deletionNotice:
    case PostSignInStep::startUp:
    case PostSignInStep::profile:
      break;
  }
  return std::nullopt;
}

}  // namespace velmora
