#pragma once

// AuthService: the account service, the one object that talks to the service's "/auth/" endpoints. It owns
// an HTTP client of its own (the API base URL, the client-version header, a bearer header added per call,
// no retry or refresh interceptors), so that signing in, refreshing and signing out never pass through the
// REST client's retries. The start-up owns the one instance (authServiceProvider hands it out) and gives it
// what it stands on: the session store, the device id, the signed-in flag, the post-sign-in gate, the
// session events and the telemetry user contexts. The service owns the session-reset signal that the event
// stream listens to, and the refresh state; the session itself lives in the session store. It never
// navigates: a forced sign-out and a demand for a recent sign-in are published as session events, which the
// shell turns into locations.
//
// Every HTTP failure of an account call becomes one typed exception: MFARequiredException,
// AccountLockedException, DeviceChallengeException or AuthException with the service's code (OAuth sign-in
// also throws OAuthLinkRequest, account deletion AccountDeletionBlockedError). Cancellation and malformed
// answers (JsonDecodeError) pass through unchanged. Tokens, passwords and codes never reach a log line or an
// error text.
//
// The calls come in two groups of their own: the road to a session (SignInCalls) and the account's security
// (AccountSecurityCalls); this class keeps the session once it is there (storing it, the refresh, the
// sign-outs) and the one client and error mapping both groups send through.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/auth/account_security_calls.h"
#include "clientcore/core/auth/auth_token_response.h"
#include "clientcore/core/auth/auth_tokens.h"
#include "clientcore/core/auth/device_id_manager.h"
#include "clientcore/core/auth/mfa_records.h"
#include "clientcore/core/auth/post_auth_gate.h"
#include "clientcore/core/auth/session_events.h"
#include "clientcore/core/auth/session_presence.h"
#include "clientcore/core/auth/sign_in_calls.h"
#include "clientcore/core/errors/auth_exception.h"
#include "clientcore/core/models/account/passkey_info.h"
#include "clientcore/core/models/account/session_user_context.h"
#include "engine/async/alive_token.h"
#include "engine/async/broadcast.h"
#include "engine/async/clock.h"
#include "engine/async/gate.h"
#include "engine/async/latest_wins.h"
#include "engine/async/single_flight.h"
#include "engine/async/task.h"
#include "engine/http/http_client.h"

namespace velmora {

// What the start-up hands the account service. Everything referenced outlives the service.
struct AuthServiceContext {
  AuthTokens& tokens;
  DeviceIdManager& deviceIds;
  SessionPresence& presence;
  PostAuthGate& gate;
  SessionEvents& events;
  std::vector<std::shared_ptr<SessionUserContext>> userContexts{};
  // The API origin, with or without "/api/v1" (Env::serviceApiBaseUrl); empty: Env::apiBaseUrl().
  std::string baseUrl{};
  // The device's upper-case country code; empty function: PlatformUtils::deviceCountry.
  std::function<std::string()> deviceCountry{};
  // Opens once the start-up has identified the device; every request waits for it (none: nothing to wait
  // for).
  std::optional<engine::Gate> started{};
};

class AuthService final : public SignInCalls, public AccountSecurityCalls {
 public:
  static constexpr std::chrono::seconds kRefreshCooldown{30};

  explicit AuthService(AuthServiceContext context);
  AuthService(const AuthService&) = delete;
  AuthService& operator=(const AuthService&) = delete;
  ~AuthService();

  // Fires when a session ends: the event stream forgets its last event id and disconnects.
  engine::Broadcast<void>& sessionResets() { return sessionResets_; }

  // Where the session steps publish what moves the user, and the post-sign-in gate they hold; the sign-in
  // checks use both too.
  SessionEvents& sessionEvents() { return events_; }
  PostAuthGate& postAuthGate() { return gate_; }

  // True while the session could not be stored (the keyring refused it, or the preferences could not be
  // written: a full disk): it lasts until the application quits, and the sign-in checks tell the user so.
  bool sessionStoredForThisRunOnly() const { return sessionStoredForThisRunOnly_; }

  // --- Refresh and sign-out -----------------------------------------------------------------------------
  // One refresh at a time, shared by every caller that arrives meanwhile; for 30 s (monotonic) after a
  // refresh that produced a session, that session is returned again. nullopt on any failure; a refusal
  // (401, 403) also signs out. Never throws, except CancelledError when the caller is cancelled.
  engine::Task<std::optional<AuthTokenResponse>> refreshSession();
  // Ends the session here and publishes SessionSignedOut with `reason`.
  engine::Task<void> forceLogout(std::string reason);
  engine::Task<void> clearLocalSession();
  engine::Task<void> handleUnauthorized();
  // Publishes RecentAuthenticationRequired.
  void requestRecentAuthentication();
  engine::Task<void> logout();

  // --- Internals the session steps share (public for the sign-in checks and tests) ----------------------
  // {"Authorization": "Bearer <token>"}; AuthException "invalid_token" without a stored token.
  engine::Task<engine::http::Headers> authHeaders();
  // The account exception of an HTTP failure: throws the three special ones, returns the plain one.
  [[nodiscard]] AuthException handleHttpError(const engine::http::HttpError& error,
                                              const std::optional<std::string>& email = std::nullopt);
  engine::http::HttpClient& httpClient() { return client_; }

 private:
  // The call groups send and store sessions through the service's own steps.
  friend class SignInCalls;
  friend class AccountSecurityCalls;

  // Sends through the own client; every HttpError goes through handleHttpError.
  engine::Task<engine::http::HttpResponse> send(std::string method, std::string path,
                                                engine::http::RequestBody body = {},
                                                engine::http::HttpOptions options = {},
                                                std::optional<std::string> email = std::nullopt);
  // send() with the bearer header.
  engine::Task<engine::http::HttpResponse> sendSignedIn(std::string method, std::string path,
                                                        engine::http::RequestBody body = {},
                                                        engine::http::HttpOptions options = {});
  // Parses a session answer and stores it.
  engine::Task<AuthTokenResponse> storeSession(engine::http::HttpResponse response,
                                               std::optional<std::string> email);
  // `signIn`: a new session, whose storage is awaited so that the sign-in checks can tell the user when it
  // failed; a refreshed one is written behind and a failure is reported when the write comes back.
  engine::Task<void> persistTokens(AuthTokenResponse response, std::optional<std::string> email,
                                   bool signIn = true);
  void reportStorage(const AuthTokenResponse& response, bool keyringStored, bool preferencesWritten);
  engine::Task<std::optional<AuthTokenResponse>> runRefresh();
  engine::Task<std::optional<AuthTokenResponse>> doRefreshSession();
  std::string deviceCountry() const;

  AuthTokens& tokens_;
  DeviceIdManager& deviceIds_;
  SessionPresence& presence_;
  PostAuthGate& gate_;
  SessionEvents& events_;
  std::vector<std::shared_ptr<SessionUserContext>> userContexts_;
  std::function<std::string()> deviceCountry_;
  engine::http::HttpClient client_;
  engine::Broadcast<void> sessionResets_;
  bool sessionStoredForThisRunOnly_ = false;

  engine::SingleFlight<std::optional<AuthTokenResponse>> refreshFlight_;
  std::optional<engine::Clock::TimePoint> lastRefreshStart_;
  std::optional<AuthTokenResponse> lastRefreshed_;
  // One round per session, ended when the local session is cleared, so that a refresh answer that arrives
  // after a sign-out is never stored.
  engine::LatestWins sessions_;

  engine::AliveToken alive_;  // last: the sign-outs it started end before the rest of the service
};

}  // namespace velmora
