// The account service in the provider container: wired from the providers the start-up overrides, and the
// e-mail change availability that screens watch.
#include "clientcore/core/auth/auth_service_provider.h"

#include <gtest/gtest.h>

#include "clientcore/core/auth/login_reason.h"
#include "clientcore/features/security/state/passkey_service_provider.h"
#include "tests/clientcore/core/auth/auth_test_container.h"

namespace velmora {
namespace {

using testing::AuthTestContainer;
using testing::FakeReply;
using testing::RecordedRequest;
using testing::runMainLoopUntil;
using testing::runUntilDone;

// Builds the account service through the provider container and checks it against a fake service
// that runs beside the container. The constructor sets a sign-in reply, and each test then hands
// the same `service` to its own AuthTestContainer, so requests made through the providers can be
// counted here. One test follows a sign-in into the stores, events and router behind the
// providers, one removes needed pieces and expects the read to throw, and one watches a value that
// has to be fetched again for a new watcher.
class AuthServiceProviderTest : public ::testing::Test {
 protected:
  AuthServiceProviderTest() {
    service.onPost("/api/v1/auth/signin", [](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"access_token", "access-1"}, {"refresh_token", "refresh-1"}, {"user_id", "U-1"}});
    });
  }

  // Counts by exact path, so a sign-in made earlier in the same test does not add to the count of
  // the route under test.
  std::size_t requestsTo(const std::string& path) const {
    std::size_t count = 0;
    for (const auto& request : service.requests()) count += request.path == path ? 1 : 0;
    return count;
  }

  testing::FakeService service;
};

TEST_F(AuthServiceProviderTest, theServiceStandsOnTheProvidedStoresEventsAndContexts) {
  AuthTestContainer wired(service);
  const std::shared_ptr<AuthService> auth = wired.container.read(authServiceProvider);
  EXPECT_EQ(auth, wired.container.read(authServiceProvider)) << "one service per container";

  // The sign-in has to come before the checks below, which read what it left in each provided
  // store. The reply holds no e-mail, so the stored address can only be the one passed in here.
  runUntilDone(auth->signIn("ann@example.com", "pw"));
  EXPECT_EQ(wired.keyring->entries().at("auth_token"), "access-1");
  EXPECT_EQ(wired.preferences->getString("auth_email"), "ann@example.com");
  EXPECT_EQ(wired.container.read(sessionPresenceProvider)->present(), true);
  EXPECT_EQ(runUntilDone(wired.container.read(authTokensProvider)->getAccessToken()), "access-1");
  EXPECT_EQ(wired.userContext->calls.back(), "context ann@example.com U-1");
  EXPECT_EQ(service.requests().at(0).json().at("device_id"),
            runUntilDone(wired.deviceIds->getOrCreateDeviceId()));

  // The path is checked right after the call without running the main loop, so the event must
  // reach the router before the call returns.
  auth->requestRecentAuthentication();
  EXPECT_EQ(wired.router->state().path(), "/login") << "published on the container's session events";
  EXPECT_NE(wired.router->state().extraAs<LoginReason>(), nullptr);
  EXPECT_EQ(&auth->postAuthGate(), wired.container.read(postAuthGateProvider).get());
  EXPECT_EQ(&auth->sessionEvents(), wired.container.read(sessionEventsProvider).get());

  service.onPost("/api/v1/auth/passkey/register/begin", [](const RecordedRequest&, FakeReply& reply) {
    reply.header("x-webauthn-session", "S-1").json({{"publicKey", {{"challenge", "abc"}}}});
  });
  // With no authenticator available, registration still asks the service to begin and fails
  // afterwards, which is why the begin route needs a reply and the count below is 1, not 0.
  EXPECT_FALSE(wired.container.read(security::passkeyAuthenticatorProvider)->isAvailable());
  EXPECT_THROW(runUntilDone(wired.container.read(security::passkeyServiceProvider)->registerPasskey()),
               PasskeyUnavailableError);
  EXPECT_EQ(requestsTo("/api/v1/auth/passkey/register/begin"), 1u);
}

TEST_F(AuthServiceProviderTest, aContainerThatWasNotWiredSaysWhatIsMissing) {
  // No overrides at all: the read must throw, and its text must name the provider that was left
  // out, so a wiring mistake can be found from the message alone.
  engine::ProviderContainer bare;
  try {
    bare.read(authServiceProvider);
    ADD_FAILURE() << "a service without preferences";
  } catch (const std::logic_error& error) {
    EXPECT_NE(std::string(error.what()).find("preferencesProvider"), std::string::npos) << error.what();
  }

  // Here the provider is overridden, but with a null pointer. The rest of the container is wired
  // as usual, so the throw can be put down to this one value; the same goes for the events below.
  AuthTestContainer withoutDeviceIds(
      service, {engine::overrideWithValue(deviceIdManagerProvider, std::shared_ptr<DeviceIdManager>())});
  EXPECT_THROW(withoutDeviceIds.container.read(authServiceProvider), std::logic_error);
  AuthTestContainer withoutEvents(
      service, {engine::overrideWithValue(sessionEventsProvider, std::shared_ptr<SessionEvents>())});
  EXPECT_THROW(withoutEvents.container.read(authServiceProvider), std::logic_error);
}

TEST_F(AuthServiceProviderTest, emailChangeAvailabilityIsAskedAgainWhenWatchedAfresh) {
  bool available = true;
  // The handler captures `available` by reference, so changing the local variable later changes
  // the next reply without registering the route again.
  service.onGet("/api/v1/auth/identities", [&](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"email_change_available", available}});
  });
  AuthTestContainer wired(service);
  runUntilDone(wired.container.read(authServiceProvider)->signIn("ann@example.com", "pw"));

  std::optional<bool> seen;
  auto watch = [&] {
    seen.reset();
    return wired.container.listen(
        emailChangeAvailableProvider,
        [&](const auto&, const engine::AsyncValue<bool>& now) {
          // States without a value, such as loading, are skipped, so `seen` stays empty until an
          // answer has arrived and the waits below can rely on it.
          if (now.hasValue()) seen = now.value();
        },
        true);
  };
  {
    // The inner scope ends the first watch. Were it still alive at the second one, the value could
    // be shared and no new request would be needed.
    auto first = watch();
    ASSERT_TRUE(runMainLoopUntil([&] { return seen.has_value(); }));
    EXPECT_EQ(seen, true);
  }
  testing::drainMainLoop();
  available = false;
  auto second = watch();
  ASSERT_TRUE(runMainLoopUntil([&] { return seen.has_value(); }));
  EXPECT_EQ(seen, false) << "a screen that came back saw the old answer";
  // One request per watch: the first answered true, the second false.
  EXPECT_EQ(requestsTo("/api/v1/auth/identities"), 2u);
}

}  // namespace
}  // namespace velmora
