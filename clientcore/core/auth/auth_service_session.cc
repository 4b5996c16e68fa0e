// Storing a session, refreshing it, and the ways a session ends.
#include <string_view>
#include <utility>

#include "clientcore/core/auth/account_profile_preferences.h"
#include "clientcore/core/auth/auth_log.h"
#include "clientcore/core/auth/auth_service.h"
#include "clientcore/core/auth/caller_id_preferences.h"
#include "clientcore/core/auth/sse_auth_bridge.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/async/when_all.h"

namespace velmora {

namespace http = engine::http;

// Stores the tokens first, then the plain fields, then announces the user, and last hands the
// session to the native side. storeSession calls it for a new session, doRefreshSession with
// signIn false. It throws when the hand-off fails, and by then the session has been cleared again.
engine::Task<void> AuthService::persistTokens(AuthTokenResponse response, std::optional<std::string> email,
                                              bool signIn) {
  auto& preferences = tokens_.preferences();
  for (const auto& context : userContexts_) context->setAuthenticatedUser(response.userId);

  const bool stored = co_await tokens_.persistSecureAuthFields(response);
  if (stored) {
    preferences.remove(AuthTokens::kSecureStorageStaleKey);
    tokens_.dropMemoryCopy();
  } else {
    // The stale flag goes first, so that the keyring's leftovers are never read again.
    preferences.setBool(AuthTokens::kSecureStorageStaleKey, true);
    // The keyring refused the tokens, so this copy is what the running application reads them
    // from.
    tokens_.holdInMemory(response.accessToken, response.refreshToken);
  }
  // Tokens are removed from the preferences whether or not the keyring took them; only the fields
  // below are kept there.
  preferences.remove(AuthTokens::kAccessTokenKey);
  preferences.remove(AuthTokens::kRefreshTokenKey);

  preferences.setString(AuthTokens::kUserIdKey, response.userId);
  preferences.setString(AuthTokens::kScopeKey, response.scope);
  preferences.setInt(AuthTokens::kDeviceLimitKey, response.deviceLimit);
  preferences.setInt(AuthTokens::kTokenVersionKey, response.tokenVersion);
  // A refresh or an OAuth sign-in brings no address, and the one stored earlier stays.
  if (email) preferences.setString(AuthTokens::kEmailKey, *email);
  if (signIn) {
    // Written now (off the main loop), so that a session that cannot be stored (a full disk) is known before
    // anyone hears of it.
    const bool written = co_await preferences.flush();
    reportStorage(response, stored, written);
  } else {
    // A refresh does not wait for the disk: the requests waiting for it go on at once.
    engine::spawn(
        [](AuthService& self, AuthTokenResponse session, bool keyringStored) -> engine::Task<void> {
          // The session and the flag are parameters, not captures: parameters are copied into the
          // coroutine's frame, while captures would die with the temporary lambda at the end of
          // the statement.
          const bool written = co_await self.tokens_.preferences().flush();
          self.reportStorage(session, keyringStored, written);
        }(*this, response, stored),
        alive_, "session storage");
  }

  // Only now that the tokens can be read back does anyone hear that a user is signed in: a listener that
  // reacts by reading the session (the router, the event stream) finds it complete.
  presence_.set(true);

  auto handOffs = engine::whenAll(SSEAuthBridge::setAuthToken(response.accessToken),
                                  SSEAuthBridge::setRefreshToken(response.refreshToken),
                                  SSEAuthBridge::setUserId(response.userId));
  auto [accessHandedOff, refreshHandedOff, userHandedOff] = co_await std::move(handOffs);
  // One failed hand-off out of three is enough to give up, since the native side would otherwise
  // hold a mixture of old and new values. During a refresh this also ends the session the user
  // had.
  if (!accessHandedOff || !refreshHandedOff || !userHandedOff) {
    auth_log::error("Native auth sync failed; clearing half-persisted session");
    co_await clearLocalSession();
    throw AuthException("native_auth_sync_failed");
  }

  // Without an address from the caller, telemetry gets the stored one, so a refresh does not blank
  // it.
  const std::optional<std::string> telemetryEmail = email ? email : tokens_.getEmail();
  for (const auto& context : userContexts_) context->setUserContext(telemetryEmail, response.userId);
}

void AuthService::reportStorage(const AuthTokenResponse& response, bool keyringStored,
                                bool preferencesWritten) {
  // Either failure counts: tokens in the keyring with unwritten preferences still set the flag. It
  // is assigned on every report, so a later refresh that is stored completely turns it off.
  sessionStoredForThisRunOnly_ = !keyringStored || !preferencesWritten;
  if (sessionStoredForThisRunOnly_) {
    devError("Auth tokens could not be stored; the session lasts until the application quits",
             {.name = std::string(auth_log::kComponent),
              .payload = {{"userId", response.userId},
                          {"keyringStored", keyringStored},
                          {"preferencesWritten", preferencesWritten}}});
    return;
  }
  auth_log::debug("Persisted auth tokens", {{"userId", response.userId},
                                            {"scope", response.scope},
                                            {"deviceLimit", response.deviceLimit},
                                            {"hasAccessToken", true},
                                            {"hasRefreshToken", true},
                                            {"cookieAuth", false},
                                            {"syncToNative", true},
                                            {"secureAuthStorage", true}});
}

// Callers during a flight share its result. Otherwise the cooldown decides, measured from the
// start of the last refresh: after one started at 0 s, a call at 12 s gets the cached session, and
// a call at exactly 30 s sends a new request.
engine::Task<std::optional<AuthTokenResponse>> AuthService::refreshSession() {
  if (refreshFlight_.inFlight()) {
    auth_log::debug("Refresh already in progress, awaiting in-flight result");
  } else {
    const engine::Clock::TimePoint now = engine::Clock::current().now();
    // Both values are needed: a failed refresh resets the start time but may leave an older
    // session in lastRefreshed_, which must not be returned.
    if (lastRefreshStart_ && lastRefreshed_ && now - *lastRefreshStart_ < kRefreshCooldown) {
      const auto age = std::chrono::duration_cast<std::chrono::milliseconds>(now - *lastRefreshStart_);
      auth_log::debug("Refresh on cooldown, returning cached tokens",
                      {{"age_ms", age.count()}, {"cooldown_ms", 30000}});
      co_return lastRefreshed_;
    }
    // Set only by the caller that starts a flight; those that join it leave the time alone.
    lastRefreshStart_ = now;
  }
  // Joins the flight in progress, or starts one; the task is made before the co_await (GCC 12).
  auto shared = refreshFlight_.run([this] { return runRefresh(); });
  co_return co_await std::move(shared);
}

// Keeps the cooldown's state around doRefreshSession and turns every exception but a cancellation
// into nullopt, which is what lets refreshSession promise not to throw.
engine::Task<std::optional<AuthTokenResponse>> AuthService::runRefresh() {
  std::optional<AuthTokenResponse> result;
  try {
    result = co_await doRefreshSession();
  } catch (const engine::CancelledError&) {
    // Not settle(): a cancelled refresh clears the cooldown too, so that the next caller tries again at once.
    lastRefreshStart_.reset();
    throw;
  } catch (...) {
    auth_log::debug("Refresh threw unexpectedly",
                    {{"error", engine::describeException(std::current_exception())}});
    result.reset();
  }
  if (result) {
    lastRefreshed_ = result;
  } else {
    lastRefreshStart_.reset();  // the next caller tries again at once
  }
  co_return result;
}

engine::Task<std::optional<AuthTokenResponse>> AuthService::doRefreshSession() {
  // Taken before the first suspension, so that a sign-out during any of the awaits below is
  // noticed.
  const engine::LatestWins::Ticket thisSession = sessions_.join();
  std::optional<std::string> userId = co_await tokens_.getUserId();
  std::optional<std::string> refreshToken = co_await tokens_.getRefreshToken();
  // Nothing to refresh with is not a refusal: no request is sent and nobody is signed out.
  if (!userId || userId->empty() || !refreshToken || refreshToken->empty()) {
    auth_log::debug("Cannot refresh session: missing refresh_token or user_id");
    co_return std::nullopt;
  }
  auth_log::debug("Refreshing session", {{"userId", *userId}});
  const std::string deviceId = co_await deviceIds_.getOrCreateDeviceId();
  nlohmann::json body{
      {"refresh_token", *refreshToken}, {"user_id", *userId}, {"device_id", deviceId}, {"platform", "linux"}};
  std::optional<int> refusedStatus;
  std::optional<http::HttpResponse> answer;
  try {
    answer = co_await client_.post("/auth/refresh", std::move(body));
  } catch (const engine::CancelledError&) {
    throw;  // a cancelled request is an HttpError too: it goes on up as a cancellation
  } catch (const http::HttpError& error) {
    const std::optional<int> status = error.statusCode();
    // Only these two mean the service refused the session. A 500, or no status at all because no
    // answer came, leaves the session alone for a later attempt.
    if (status == 401 || status == 403) {
      refusedStatus = status;
    } else {
      auth_log::debug("Failed to refresh session (transient)",
                      {{"status", status ? nlohmann::ordered_json(*status) : nlohmann::ordered_json()}});
      co_return std::nullopt;
    }
  }
  if (refusedStatus) {
    auth_log::debug("Refresh rejected by server — forcing logout", {{"status", *refusedStatus}});
    // If the session has ended meanwhile, the refusal concerns the old one and must not sign out
    // whoever signed in since.
    if (thisSession.current()) {
      // Runs as a task of its own, so the callers sharing this refresh need not wait for the
      // sign-out to finish. A 401 gives the reason "refresh_rejected_401".
      engine::spawn(forceLogout("refresh_rejected_" + std::to_string(*refusedStatus)), alive_, "forceLogout");
    }
    co_return std::nullopt;
  }
  const auto unexpected = [](const std::exception_ptr& failure) {
    auth_log::debug("Failed to refresh session (unexpected)",
                    {{"error", engine::describeException(failure)}});
  };
  std::optional<AuthTokenResponse> session;
  try {
    // A malformed answer ends as nullopt with the stored session untouched.
    session = AuthTokenResponse::fromJson(engine::JsonReader(answer->json()));
  } catch (...) {
    unexpected(std::current_exception());
    co_return std::nullopt;
  }
  if (!thisSession.current()) {
    // The session ended while the refresh was under way: its answer must not sign the user in again.
    auth_log::debug("Refresh answer dropped: the session ended meanwhile");
    co_return std::nullopt;
  }
  // A failed native hand-off arrives here as an outcome, after persistTokens has already cleared
  // the session; the caller just sees nullopt.
  const engine::JobOutcome<void> stored =
      co_await engine::settle(persistTokens(*session, std::nullopt, false));
  if (stored.failed()) {
    unexpected(stored.error());
    co_return std::nullopt;
  }
  auth_log::debug("Session refreshed successfully");
  co_return session;
}

engine::Task<void> AuthService::forceLogout(std::string reason) {
  auth_log::debug("Force logout", {{"reason", reason}});
  // Clearing the session forgets the address too; the sign-in screen offers it back to the same person.
  std::string email = tokens_.getEmail().value_or("");
  co_await clearLocalSession();
  // Published after the clearing, so that a listener finds the session gone. The address is empty
  // when none was stored.
  events_.publish(SessionSignedOut{std::move(reason), std::move(email)});
}

// Ends the session locally without asking the service. The steps before the keyring call run
// without suspending, so the user already counts as signed out while the slower clearing goes on.
engine::Task<void> AuthService::clearLocalSession() {
  // Makes the tickets handed out so far stale, which is how a refresh under way learns that its
  // answer must be dropped.
  sessions_.reset();
  sessionStoredForThisRunOnly_ = false;
  auto& preferences = tokens_.preferences();
  for (const auto& context : userContexts_) context->clearAuthenticatedUser();
  presence_.set(false);
  sessionResets_.emit();
  gate_.clear();
  // Goes before the keyring is awaited: without a user id, doRefreshSession gives up before
  // sending a request.
  preferences.remove(AuthTokens::kUserIdKey);

  if (co_await tokens_.clearSecureAuthFields()) {
    preferences.remove(AuthTokens::kSecureStorageStaleKey);
  } else {
    // The keyring may still hold the old tokens; the flag marks them as not to be read.
    preferences.setBool(AuthTokens::kSecureStorageStaleKey, true);
  }

  tokens_.dropMemoryCopy();
  for (std::string_view key : {AuthTokens::kAccessTokenKey, AuthTokens::kRefreshTokenKey,
                               AuthTokens::kLegacyIdTokenKey, AuthTokens::kEmailKey, AuthTokens::kScopeKey,
                               AuthTokens::kDeviceLimitKey, AuthTokens::kTokenVersionKey}) {
    preferences.remove(key);
  }
  clearAccountCallerIdPrefs(preferences);
  clearAccountProfilePrefs(preferences);
  // Otherwise someone signing in within 30 s of the last refresh could be handed the previous
  // user's session by refreshSession.
  lastRefreshStart_.reset();
  lastRefreshed_.reset();
  for (const auto& context : userContexts_) context->clearUserContext();
  (void)co_await SSEAuthBridge::clearAuthToken();
  auth_log::debug("Cleared stored auth tokens");
}

// Changes no state, so a single 401 does not sign the user out; a refused refresh does that in
// doRefreshSession.
engine::Task<void> AuthService::handleUnauthorized() {
  auth_log::debug(
      "Unauthorized request observed; keeping local session. Waiting for server-driven revocation "
      "(token_revoked SSE event) before clearing tokens.");
  co_return;
}

// The session stays as it is. handleHttpError calls this for a 403 with the code
// "recent_auth_required".
void AuthService::requestRecentAuthentication() { events_.publish(RecentAuthenticationRequired{}); }

// Tells the service first, while the tokens can still be read, then clears locally. Unlike
// forceLogout it publishes no SessionSignedOut.
engine::Task<void> AuthService::logout() {
  auth_log::debug("logout request");
  std::optional<http::Headers> bearer;
  std::optional<std::string> refreshToken;
  try {
    bearer = co_await authHeaders();
    refreshToken = co_await tokens_.getRefreshToken();
  } catch (const AuthException& error) {
    // A missing token only means there is nothing to tell the service; other account errors go up
    // and leave the session in place.
    if (error.code() != "invalid_token") throw;
    auth_log::debug("logout without a usable token, clearing local session");
  }
  if (bearer) {
    nlohmann::json body = nlohmann::json::object();
    // Without a refresh token the body is an empty object and the bearer header alone identifies
    // the session.
    if (refreshToken && !refreshToken->empty()) body["refresh_token"] = *refreshToken;
    http::HttpOptions options;
    options.headers = *bearer;
    try {
      // Sent through client_ directly, since an HTTP failure is only logged here and needs no
      // mapping. An offline user can therefore still sign out, whereas a cancellation leaves
      // before the clearing below.
      co_await client_.post("/auth/logout", std::move(body), std::move(options));
      auth_log::debug("logout success");
    } catch (const engine::CancelledError&) {
      throw;  // a cancelled request is an HttpError too: it goes on up as a cancellation
    } catch (const http::HttpError&) {
      auth_log::debug("logout error (clearing session anyway)");
    }
  }
  co_await clearLocalSession();
}

}  // namespace velmora
