// The session on the real desktop keyring: a gnome-keyring-daemon of the test's own on a private session
// bus, reached through the libsecret store the app uses, with the account service wired as the start-up
// wires it.
#include <glib.h>
#include <gtest/gtest.h>

#include <memory>

#include "clientcore/core/auth/auth_service_provider.h"
#include "plugins/secure_storage/libsecret_secure_store.h"
#include "tests/clientcore/core/auth/auth_test_container.h"
#include "tests/plugins/keyring_daemon.h"
#include "tests/plugins/private_session_bus.h"

namespace velmora {
namespace {

using testing::AuthTestContainer;
using testing::FakeReply;
using testing::RecordedRequest;
using testing::runUntilDone;

constexpr const char* kSchema = "app.velmora.SessionTest";

// Each call builds a separate store under the same schema. A value written through one and found
// through another has therefore gone through the keyring daemon and not through the memory of a
// store object.
std::shared_ptr<plugins::LibsecretSecureStore> desktopKeyring() {
  return std::make_shared<plugins::LibsecretSecureStore>(kSchema, std::chrono::seconds(10));
}

// The bus and the daemon are shared by the whole suite, while the fake service and the preferences
// folder are new for each test. Keyring entries can thus outlive a test; both tests here finish
// with the session's entries gone, and a new one should do the same.
class SessionOnTheDesktopKeyring : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The daemon is started on this bus, so the bus has to exist first and, in the tear-down, has
    // to go last.
    bus_ = new testing::PrivateSessionBus();
    keyring_ = new testing::KeyringDaemon(*bus_);
  }
  static void TearDownTestSuite() {
    delete keyring_;
    keyring_ = nullptr;
    delete bus_;
    bus_ = nullptr;
  }

  // Scripts the two answers both tests can rely on; the refresh answer is left to the test that
  // needs it.
  SessionOnTheDesktopKeyring() {
    service.onPost("/api/v1/auth/signin", [](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"access_token", "access-1"},
                  {"refresh_token", "refresh-1"},
                  {"user_id", "U-1"},
                  {"scope", "full"}});
    });
    service.onPost("/api/v1/auth/logout",
                   [](const RecordedRequest&, FakeReply& reply) { reply.status(204); });
  }

  // One launch of the app: a new keyring store, preferences read from the shared folder, a new container.
  std::unique_ptr<AuthTestContainer> launch() {
    // Built anew from the same folder, so a value found after a relaunch was written to disk by
    // the earlier launch.
    preferences = std::make_shared<engine::platform::JsonPreferences>(preferencesFolder);
    return std::make_unique<AuthTestContainer>(
        service,
        std::vector<engine::Override>{engine::overrideWithValue(secureStoreProvider, desktopKeyring()),
                                      engine::overrideWithValue(preferencesProvider, preferences)});
  }
  // Ends a launch in the order a restart needs: the container goes first, then the preferences are
  // flushed, so that writes still waiting reach the folder before the next launch reads it. Taking
  // the pointer by reference leaves the caller's variable empty and ready for the next launch.
  void quit(std::unique_ptr<AuthTestContainer>& app) {
    app.reset();
    EXPECT_TRUE(runUntilDone(preferences->flush()));
    preferences.reset();
  }

  // The session's entries in the keyring, read through a store of its own, as a later launch reads them.
  static std::map<std::string, std::string> sessionEntries() {
    const auto keyring = desktopKeyring();
    std::map<std::string, std::string> found;
    for (const char* key : {"auth_token", "auth_refresh_token", "auth_user_id"}) {
      // A key without a value is left out, so an empty map means that none of the three entries
      // exists.
      if (auto value = runUntilDone(keyring->read(key))) found.emplace(key, *value);
    }
    return found;
  }

  static testing::PrivateSessionBus* bus_;
  static testing::KeyringDaemon* keyring_;
  testing::FakeService service;
  // GoogleTest builds a fixture object for each test, so the folder lasts through all launches of
  // one test and is not shared with the next.
  std::string preferencesFolder = testing::makeTempDir("session-preferences");
  std::shared_ptr<engine::platform::JsonPreferences> preferences;
};
testing::PrivateSessionBus* SessionOnTheDesktopKeyring::bus_ = nullptr;
testing::KeyringDaemon* SessionOnTheDesktopKeyring::keyring_ = nullptr;

// Three launches: sign in, read back and sign out, then look again. Each later launch can know the
// session just from the keyring and the preferences folder.
TEST_F(SessionOnTheDesktopKeyring, isReadBackAfterARestartAndGoneAfterSignOut) {
  auto app = launch();
  runUntilDone(app->container.read(authServiceProvider)->signIn("ann@example.com", "pw"));
  EXPECT_EQ(sessionEntries(),
            (std::map<std::string, std::string>{
                {"auth_refresh_token", "refresh-1"}, {"auth_token", "access-1"}, {"auth_user_id", "U-1"}}));
  EXPECT_FALSE(preferences->getString("auth_token").has_value()) << "a token reached the preferences";
  quit(app);

  app = launch();
  // Nobody has signed in on this container. The tokens and the user id must come out of the
  // keyring, and the address out of the flushed preferences.
  const std::shared_ptr<AuthTokens> tokens = app->container.read(authTokensProvider);
  EXPECT_EQ(runUntilDone(tokens->getAccessToken()), "access-1");
  EXPECT_EQ(runUntilDone(tokens->getRefreshToken()), "refresh-1");
  EXPECT_EQ(runUntilDone(tokens->getUserId()), "U-1");
  EXPECT_EQ(tokens->getEmail(), "ann@example.com");

  runUntilDone(app->container.read(authServiceProvider)->logout());
  ASSERT_EQ(service.requests().back().path, "/api/v1/auth/logout");
  // The logout is authorised with the token read back after the restart, which shows that the
  // restored session is usable and not merely present.
  EXPECT_EQ(service.requests().back().headers.get("Authorization"), "Bearer access-1");
  EXPECT_TRUE(sessionEntries().empty()) << "sign-out left keyring entries behind";
  EXPECT_EQ(app->container.read(sessionPresenceProvider)->present(), false);
  quit(app);

  // The third launch rules out a sign-out that emptied the container's state and left something
  // for the next start to pick up.
  app = launch();
  EXPECT_EQ(runUntilDone(app->container.read(authTokensProvider)->getAccessToken()), std::nullopt);
  EXPECT_EQ(runUntilDone(app->container.read(authTokensProvider)->getUserId()), std::nullopt);
}

TEST_F(SessionOnTheDesktopKeyring, aRefusedRefreshClearsTheEntries) {
  service.onPost("/api/v1/auth/refresh", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"code", "token_revoked"}}, 401);
  });
  auto app = launch();
  const std::shared_ptr<AuthService> auth = app->container.read(authServiceProvider);
  runUntilDone(auth->signIn("ann@example.com", "pw"));
  // Confirms that there is something to remove; without it the empty map below would also pass if
  // the sign-in had stored nothing.
  ASSERT_EQ(sessionEntries().size(), 3u);

  EXPECT_EQ(runUntilDone(auth->refreshSession()), std::nullopt);
  EXPECT_TRUE(sessionEntries().empty());
  EXPECT_EQ(app->router->state().path(), "/login");
}

}  // namespace
}  // namespace velmora
