#pragma once

// The account service in the provider container. authServiceProvider holds the one AuthService of the
// process, made on first read from the providers it stands on; the start-up overrides those that have no
// default (preferencesProvider, deviceIdManagerProvider) and those whose default does not fit the desktop
// (secureStoreProvider with the keyring, sessionUserContextsProvider with the telemetry services). The
// signed-in flag, the post-sign-in gate and the session events (sessionEventsProvider) are made here unless
// the start-up gives its own; they hold process-wide state, so they never belong in a reset set. Tests build
// a container with their own overrides (tests/clientcore/core/auth/auth_test_container.h).
//
//   std::shared_ptr<AuthService> auth = ref.watch(authServiceProvider);
//   AuthTokenResponse session = co_await auth->signIn(email, password);
//   const AsyncValue<bool>& canChange = ref.watch(emailChangeAvailableProvider);

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "clientcore/core/auth/auth_service.h"
#include "clientcore/core/auth/auth_tokens.h"
#include "clientcore/core/auth/device_id_manager_provider.h"
#include "clientcore/core/auth/post_auth_gate.h"
#include "clientcore/core/auth/session_events.h"
#include "clientcore/core/auth/session_presence.h"
#include "clientcore/core/models/account/session_user_context.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "engine/state/future_provider.h"
#include "engine/state/provider.h"

namespace velmora {

// Where the account service sends its requests, and the device's country; empty values take the build's
// API base URL and the desktop's locale.
struct AuthServiceSettings {
  std::string baseUrl{};
  std::function<std::string()> deviceCountry{};
};

inline const engine::Provider<std::shared_ptr<const AuthServiceSettings>> authServiceSettingsProvider{
    "authServiceSettingsProvider",
    [](engine::Ref&) { return std::make_shared<const AuthServiceSettings>(); }};

inline const engine::Provider<std::shared_ptr<SessionPresence>> sessionPresenceProvider{
    "sessionPresenceProvider", [](engine::Ref&) { return std::make_shared<SessionPresence>(); }};

inline const engine::Provider<std::shared_ptr<PostAuthGate>> postAuthGateProvider{
    "postAuthGateProvider", [](engine::Ref&) { return std::make_shared<PostAuthGate>(); }};

// Told who is signed in (the telemetry side); none by default.
inline const engine::Provider<std::vector<std::shared_ptr<SessionUserContext>>> sessionUserContextsProvider{
    "sessionUserContextsProvider",
    [](engine::Ref&) { return std::vector<std::shared_ptr<SessionUserContext>>(); }};

// The session store on the keyring and the preferences.
inline const engine::Provider<std::shared_ptr<AuthTokens>> authTokensProvider{
    "authTokensProvider", [](engine::Ref& ref) {
      return std::make_shared<AuthTokens>(ref.watch(secureStoreProvider), ref.watch(preferencesProvider));
    }};

namespace detail {
// The service with everything it references kept alive beside it (and destroyed after it).
std::shared_ptr<AuthService> makeAuthService(engine::Ref& ref);
}  // namespace detail

inline const engine::Provider<std::shared_ptr<AuthService>> authServiceProvider{"authServiceProvider",
                                                                                detail::makeAuthService};

// Whether the account's e-mail address may be changed now; asked again whenever a screen starts watching
// it after none did.
inline const engine::FutureProvider<bool> emailChangeAvailableProvider{
    "emailChangeAvailableProvider",
    [](engine::Ref& ref) -> engine::Task<bool> {
      const std::shared_ptr<AuthService> auth = ref.watch(authServiceProvider);
      co_return co_await auth->emailChangeAvailable();
    },
    engine::autoDispose};

}  // namespace velmora
