/*
 * Answers the REST client's questions about its session by forwarding them to objects read from
 * the provider container at each call, so this class caches no session state. Token, version and
 * scope come from the session store, while refreshes and sign-outs go to the account service. News
 * for the shell leaves as session events. Each coroutine that awaits one of these objects first
 * keeps it in a local shared_ptr, so that the object stays alive while the call is suspended.
 */
#include "clientcore/core/auth/auth_api_session.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <utility>

#include "clientcore/core/auth/auth_log.h"
#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/auth/auth_token_response.h"
#include "clientcore/core/auth/post_sign_in_decision.h"
#include "clientcore/core/auth/session_events.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"

namespace velmora {
namespace {

// A missing member, a null or a number all read as an empty string, so an odd answer cannot raise
// a type error.
std::string textMember(const nlohmann::json& object, const char* name) {
  const auto found = object.find(name);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

}  // namespace

engine::Task<std::optional<std::string>> AuthApiSession::accessToken() {
  const std::shared_ptr<AuthTokens> tokens = container_.read(authTokensProvider);
  co_return co_await tokens->getAccessToken();
}

std::int64_t AuthApiSession::tokenVersion() { return container_.read(authTokensProvider)->getTokenVersion(); }

engine::Task<bool> AuthApiSession::refresh() {
  const std::shared_ptr<AuthService> auth = container_.read(authServiceProvider);
  const std::optional<AuthTokenResponse> refreshed = co_await auth->refreshSession();
  // Only success is passed on: the new tokens are already stored, and accessToken() reads them. A
  // session returned from the 30 s cooldown counts as success too.
  co_return refreshed.has_value();
}

bool AuthApiSession::limitedToDeviceManagement() {
  const std::optional<std::string> scope = container_.read(authTokensProvider)->getScope();
  // Without a stored scope the session counts as not limited.
  return scope && storedScopeManagesDevicesOnly(*scope);
}

engine::Task<void> AuthApiSession::signOut(std::string reason) {
  const std::shared_ptr<AuthService> auth = container_.read(authServiceProvider);
  co_await auth->forceLogout(std::move(reason));
}

void AuthApiSession::recentAuthenticationRequired() {
  container_.read(authServiceProvider)->requestRecentAuthentication();
}

void AuthApiSession::deviceManagementRequired() {
  container_.read(sessionEventsProvider)->publish(DeviceManagementRequired{});
  // Compared with false instead of tested for true, so that a presence not yet known still sets
  // the destination.
  if (container_.read(sessionPresenceProvider)->present() != false) {
    container_.read(postAuthGateProvider)->set(PostAuthDestination::deviceManagement);
  }
}

engine::Task<void> AuthApiSession::deletionPending() {
  const std::shared_ptr<AuthService> auth = container_.read(authServiceProvider);
  // Without the dates the notice still shows; a failed status request only leaves them out.
  const engine::JobOutcome<nlohmann::json> status = co_await engine::settle(auth->getDeletionStatus());
  AccountDeletionPending pending;
  if (status.failed()) {
    auth_log::debug("Deletion status unavailable; the notice goes without its dates",
                    {{"error", engine::describeException(status.error())}});
  } else if (status.value().is_object()) {
    pending.scheduledFor = textMember(status.value(), "scheduled_for");
    pending.requestedAt = textMember(status.value(), "requested_at");
  }
  container_.read(sessionEventsProvider)->publish(pending);
}

engine::Task<void> AuthApiSession::unauthorized() {
  const std::shared_ptr<AuthService> auth = container_.read(authServiceProvider);
  co_await auth->handleUnauthorized();
}

}  // namespace velmora
