#pragma once

// A provider container wired the way the start-up wires the account service, for tests of code that reads
// authServiceProvider: the in-memory keyring, real preferences in a fresh folder, a real router with the
// authentication routes (also as routerProvider, for the shell's own handlers) on which the container's
// session events are routed as the shell routes them (routeSessionEvents moves them to a test's own router),
// a device id on its own in-memory keyring, a recording
// user context, and the service pointed at the test's fake service. A test adds its own overrides (a real
// keyring, another router) through `extra`, which take the place of these.
//
//   testing::AuthTestContainer wired(service);
//   auto auth = wired.container.read(authServiceProvider);

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/app/router_provider.h"
#include "clientcore/app/session_event_routes.h"
#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/auth/auth_service_provider.h"
#include "engine/platform/json_preferences.h"
#include "tests/clientcore/core/auth/auth_service_fixture.h"
#include "tests/support/run_until_done.h"

namespace velmora::testing {

// The token response of a sign-in of `userId` (its refresh token is "refresh-" and the user id).
inline AuthTokenResponse sessionOf(const std::string& userId, const std::string& accessToken) {
  AuthTokenResponse session;
  session.accessToken = accessToken;
  session.refreshToken = "refresh-" + userId;
  session.userId = userId;
  return session;
}

class AuthTestContainer {
 public:
  explicit AuthTestContainer(const FakeService& service, std::vector<engine::Override> extra = {})
      : container(overrides(service, std::move(extra))) {
    routeSessionEvents(*router);
  }

  // From now on the container's session events take `on` where the shell would take the app's router.
  void routeSessionEvents(engine::Router& on) {
    if (const std::shared_ptr<SessionEvents> events = container.read(sessionEventsProvider))
      routes.emplace(*events, on);
  }

  // Stores a session as a sign-in does: through the container's session store, which keeps what it has read.
  // Writing the keyring beside it would go unseen once the store has read an entry.
  void storeSession(const std::string& userId, const std::string& accessToken) {
    (void)runUntilDone(
        container.read(authTokensProvider)->persistSecureAuthFields(sessionOf(userId, accessToken)));
  }

  std::shared_ptr<MemorySecureStore> keyring = std::make_shared<MemorySecureStore>();
  std::string preferencesFolder = makeTempDir("auth-preferences");
  std::shared_ptr<engine::platform::JsonPreferences> preferences =
      std::make_shared<engine::platform::JsonPreferences>(preferencesFolder);
  std::shared_ptr<engine::Router> router = std::make_shared<engine::Router>(authRoutes());
  std::shared_ptr<MemorySecureStore> deviceKeyring = std::make_shared<MemorySecureStore>();
  std::shared_ptr<DeviceIdManager> deviceIds =
      std::make_shared<DeviceIdManager>(*deviceKeyring, makeTempDir("device") + "/device_id");
  std::shared_ptr<RecordingUserContext> userContext = std::make_shared<RecordingUserContext>();
  engine::ProviderContainer container;
  std::optional<SessionEventRoutes> routes;

 private:
  std::vector<engine::Override> overrides(const FakeService& service, std::vector<engine::Override> extra) {
    // The container takes the first override of a provider, so the test's own go first.
    std::vector<engine::Override> all = std::move(extra);
    std::vector<engine::Override> wiring{
        engine::overrideWithValue(secureStoreProvider, keyring),
        engine::overrideWithValue(preferencesProvider, preferences),
        engine::overrideWithValue(routerProvider, router),
        engine::overrideWithValue(deviceIdManagerProvider, deviceIds),
        engine::overrideWithValue(sessionUserContextsProvider, {userContext}),
        engine::overrideWithValue(authServiceSettingsProvider,
                                  std::make_shared<const AuthServiceSettings>(AuthServiceSettings{
                                      .baseUrl = service.baseUrl() + "/api/v1",
                                      .deviceCountry = [] { return std::string("DE"); }})),
    };
    for (auto& one : wiring) all.push_back(std::move(one));
    return all;
  }
};

}  // namespace velmora::testing
