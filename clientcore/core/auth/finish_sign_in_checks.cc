#include "clientcore/core/auth/finish_sign_in_checks.h"

#include <string>
#include <utility>

#include "clientcore/core/auth/auth_log.h"
#include "clientcore/core/auth/post_sign_in_decision.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"

namespace velmora {

const char* oauthProviderLabel(const std::string& provider) {
  return provider == "google" ? "Google" : "Apple";
}

engine::Task<bool> finishSignInChecks(SignInChecksContext context, AuthService& service,
                                      std::optional<OAuthLinkRequest> link, AuthTokenResponse response) {
  // The user is signed in all the same, but must know that the next start asks for the sign-in again.
  if (service.sessionStoredForThisRunOnly())
    context.notices.showError(context.catalog.authErrorNativeAuthSyncFailed());
  const PostSignInDecision decision =
      decidePostSignIn({.source = PostSignInSource::signInAnswer,
                        .scope = response.scope,
                        .userId = response.userId,
                        .deletionScheduledFor = response.deletionScheduledFor});
  if (decision.step == PostSignInStep::deletionNotice) {
    service.sessionEvents().publish(AccountDeletionPending{.scheduledFor = *response.deletionScheduledFor});
    co_return true;
  }

  if (link && response.userId != link->userId()) {
    // Another account signed in than the one the link was offered for: the link must never attach the
    // provider to it.
    link->takeToken();
    auth_log::debug("Account link dropped: signed-in user differs", {{"provider", link->provider()}});
    context.notices.showError(context.catalog.authProviderLinkFailed(oauthProviderLabel(link->provider())));
    link.reset();
  }

  if (decision.step == PostSignInStep::startUp) {
    std::optional<std::string> linkToken = link ? link->takeToken() : std::nullopt;
    if (!linkToken) co_return false;
    const std::string label = oauthProviderLabel(link->provider());
    const engine::JobOutcome<void> linked =
        co_await engine::settle(service.completeOAuthLink(std::move(*linkToken)));
    if (linked.failed()) {
      auth_log::debug("Account link failed",
                      {{"provider", link->provider()}, {"error", engine::describeException(linked.error())}});
      context.notices.showError(context.catalog.authProviderLinkFailed(label));
    } else {
      context.notices.showSuccess(context.catalog.authProviderLinkSuccess(label));
    }
    co_return false;
  }

  service.sessionEvents().publish(DeviceManagementRequired{std::move(link)});
  service.postAuthGate().set(PostAuthDestination::deviceManagement);
  co_return true;
}

}  // namespace velmora
