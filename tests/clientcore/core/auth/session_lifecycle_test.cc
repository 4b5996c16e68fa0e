// Refresh (single flight, cooldown on the monotonic clock), forced and plain sign-out, the local clean-up,
// and the ordered reset of the per-user providers.
#include <gtest/gtest.h>

#include "clientcore/core/auth/account_profile_preferences.h"
#include "clientcore/core/auth/caller_id_preferences.h"
#include "clientcore/core/auth/pending_verification.h"
#include "clientcore/core/auth/user_scoped_resets.h"
#include "engine/async/fake_clock.h"
#include "engine/async/spawn.h"
#include "engine/state/providers.h"
#include "tests/clientcore/core/auth/auth_service_fixture.h"
#include "tests/support/fake_service/held_reply.h"
#include "tests/support/fake_time.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using testing::FakeReply;
using testing::RecordedRequest;
using testing::runMainLoopUntil;
using testing::runUntilDone;

// Each test starts signed in with access-1 and refresh-1, against a refresh endpoint that
// succeeds. Tests about failures replace that handler with their own.
class SessionLifecycle : public testing::AuthServiceTest {
 protected:
  SessionLifecycle() {
    // Runs before the refresh handler is registered, which is fine because a sign-in needs no
    // refresh.
    runUntilDone(auth->signIn("ann@example.com", "pw"));
    service.onPost("/api/v1/auth/refresh", [this](const RecordedRequest&, FakeReply& reply) {
      ++refreshes;
      // The access token carries the number of the request: the first refresh returns access-2,
      // the second access-3. A test can so tell a cached answer from a new one. The delay keeps a
      // refresh in flight long enough for other callers to join it.
      reply.json(sessionBody("U-1", "access-" + std::to_string(refreshes + 1), "refresh-2")).delay(20ms);
    });
  }

  // Counted by the default handler; a replacement handler has to raise it itself if the test looks
  // at it.
  int refreshes = 0;
  velmora::testing::FakeTime clock;
};

TEST_F(SessionLifecycle, tenConcurrentCallersShareOneRefresh) {
  std::vector<std::optional<AuthTokenResponse>> results;
  for (int i = 0; i < 10; ++i) {
    // The coroutine takes its references as parameters, which are kept in the coroutine frame.
    // Captures would live in the temporary lambda, which is gone before the coroutine resumes.
    engine::spawn(
        [](AuthService& auth, std::vector<std::optional<AuthTokenResponse>>& out) -> engine::Task<void> {
          out.push_back(co_await auth.refreshSession());
        }(*auth, results),
        "caller");
  }
  // Waits for all ten callers before counting, so a second request sent by a late caller would be
  // seen.
  ASSERT_TRUE(runMainLoopUntil([&] { return results.size() == 10; }));
  EXPECT_EQ(refreshes, 1);
  for (const auto& result : results) {
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->accessToken, "access-2");
  }
  const RecordedRequest sent = requestsTo("/api/v1/auth/refresh").at(0);
  EXPECT_EQ(sent.json().at("refresh_token"), "refresh-1");
  EXPECT_EQ(sent.json().at("user_id"), "U-1");
  EXPECT_EQ(sent.json().at("platform"), "linux");
  // The refresh token in the body is the credential; the access token being replaced is not sent
  // along.
  EXPECT_FALSE(sent.headers.contains("Authorization"));
  EXPECT_EQ(keyring->entries().at("auth_token"), "access-2");
  EXPECT_TRUE(logsHoldNone({"refresh-1", "refresh-2", "access-2"}));
}

// The cooldown runs from the last real refresh. The cached call at 10 s does not renew it: after
// 21 s more, 31 s have passed since the refresh and the service is asked again, although the
// cached call was just 21 s ago.
TEST_F(SessionLifecycle, aRefreshWithin30SecondsOfMonotonicTimeReturnsTheCachedSession) {
  ASSERT_TRUE(runUntilDone(auth->refreshSession()));
  clock.advance(10s);
  EXPECT_EQ(runUntilDone(auth->refreshSession())->accessToken, "access-2");
  EXPECT_EQ(refreshes, 1) << "a refresh within the cooldown went to the service";
  clock.advance(21s);
  EXPECT_EQ(runUntilDone(auth->refreshSession())->accessToken, "access-3");
  EXPECT_EQ(refreshes, 2);
}

// A 500 says nothing about the session, so the stored token and the presence stay. The second call
// follows without moving the clock, so it reaches the service only if the failure left no cooldown
// behind.
TEST_F(SessionLifecycle, aTransientFailureKeepsTheSessionAndEndsTheCooldown) {
  service.onPost("/api/v1/auth/refresh", [this](const RecordedRequest&, FakeReply& reply) {
    ++refreshes;
    reply.json({{"code", "server_error"}}, 500);
  });
  EXPECT_EQ(runUntilDone(auth->refreshSession()), std::nullopt);
  EXPECT_EQ(runUntilDone(auth->refreshSession()), std::nullopt);
  EXPECT_EQ(refreshes, 2) << "a failed refresh held the cooldown";
  EXPECT_EQ(keyring->entries().at("auth_token"), "access-1");
  EXPECT_EQ(presence.present(), true);
}

TEST_F(SessionLifecycle, aRefusedRefreshSignsOutAndLeavesTheSignedInScreens) {
  for (int status : {401, 403}) {
    SCOPED_TRACE(status);
    // The pass before has signed the user out, so each status needs a session of its own to lose.
    runUntilDone(auth->signIn("ann@example.com", "pw"));
    router.go("/build");
    service.onPost("/api/v1/auth/refresh", [status](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"code", "invalid_token"}}, status);
    });
    EXPECT_EQ(runUntilDone(auth->refreshSession()), std::nullopt);
    // Waits for the route instead of reading it at once, so the test does not depend on the
    // navigation being finished when the refresh returns.
    ASSERT_TRUE(runMainLoopUntil([&] { return router.state().path() == "/login"; }));
    EXPECT_TRUE(keyring->entries().empty());
    EXPECT_EQ(presence.present(), false);
    EXPECT_EQ(runUntilDone(tokens->getAccessToken()), std::nullopt);
  }
}

// The session is cleared just as on a signed-in screen, but somebody resetting a password is not
// pulled away to the login screen.
TEST_F(SessionLifecycle, aRefusedRefreshOnASignedOutScreenStaysThere) {
  router.go("/forgot-password");
  service.onPost("/api/v1/auth/refresh", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"code", "x"}}, 403);
  });
  EXPECT_EQ(runUntilDone(auth->refreshSession()), std::nullopt);
  ASSERT_TRUE(runMainLoopUntil([&] { return keyring->entries().empty(); }));
  // Runs what is still queued, so that a navigation arriving late would show before the path is
  // checked.
  testing::drainMainLoop();
  EXPECT_EQ(router.state().path(), "/forgot-password");
}

// A sign-out during a refresh must win. Storing the late answer would bring back the session the
// user has just ended.
TEST_F(SessionLifecycle, aRefreshThatLandsAfterASignOutIsNotStored) {
  velmora::testing::HeldReply late;
  service.onPost("/api/v1/auth/refresh", [late](const RecordedRequest&, FakeReply& reply) {
    late.hold(reply.json(sessionBody("U-1", "late-access", "late-refresh")));
  });
  // The outer optional tells whether the call has finished, the inner one what it returned; a
  // finished refresh without a session is an engaged outer value holding nullopt.
  std::optional<std::optional<AuthTokenResponse>> result;
  engine::spawn(
      [](AuthService& auth, std::optional<std::optional<AuthTokenResponse>>& out) -> engine::Task<void> {
        out = co_await auth.refreshSession();
      }(*auth, result),
      "refresh");
  // The request has to be at the service before the sign-out, otherwise the refresh might find no
  // token and never test the late answer.
  ASSERT_TRUE(runMainLoopUntil([&] { return late.arrived(); }));
  runUntilDone(auth->clearLocalSession());
  late.answer();  // after the sign-out
  ASSERT_TRUE(runMainLoopUntil([&] { return result.has_value(); }));
  // The caller gets no session either, although the service answered with a valid one.
  EXPECT_EQ(*result, std::nullopt);
  EXPECT_TRUE(keyring->entries().empty()) << "a sign-out was undone by a late refresh";
  EXPECT_EQ(presence.present(), false);
}

// Fills the per-user preferences first, so that their absence afterwards proves a removal. What
// belongs to the installation (the device id) or to an unfinished verification has to survive the
// same call. A new per-user key needs a line both here and in the list below.
TEST_F(SessionLifecycle, clearLocalSessionRemovesEveryTraceButThePendingVerificationAndDevice) {
  preferences->setString(kPreferredCallerIdKey, "+4930123");
  preferences->setStringList(kPrepaidRefusedCallerIdsKey, {"+4930999"});
  preferences->setBool(kAutoRecordingInboundEnabledKey, true);
  preferences->setBool(kAutoRecordingOutboundEnabledKey, true);
  preferences->setString(kAiVoiceKey, "Kore");
  preferences->setString(kUserDisplayNameKey, "Ann Account");
  preferences->setString(kAiNumbersCacheKey, R"([{"country":"US","number":"+14155550100","type":"ai"}])");
  preferences->setBool(kDeviceRegisteredKey, true);
  preferences->setString("auth_id_token", "old-id-token");
  auth->savePendingVerification("ann@example.com");
  gate.set(PostAuthDestination::deviceManagement);
  int resets = 0;
  auto subscription = auth->sessionResets().listen([&] { ++resets; });
  // Created before the clean-up, so that the comparison below can tell a kept id from a newly made
  // one.
  const std::string deviceId = runUntilDone(deviceIds.getOrCreateDeviceId());
  // Drops the calls recorded during the sign-in, leaving those of the clean-up to compare.
  userContext->calls.clear();

  runUntilDone(auth->clearLocalSession());

  EXPECT_EQ(presence.present(), false);
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(gate.pending(), std::nullopt);
  EXPECT_TRUE(keyring->entries().empty());
  for (const char* key : {"auth_user_id", "auth_scope", "auth_device_limit", "auth_token_version",
                          "auth_email", "auth_id_token", "auth_token", "auth_refresh_token",
                          "auth_secure_storage_stale", "preferred_caller_id", "prepaid_refused_caller_ids",
                          "auto_recording_inbound_enabled", "auto_recording_outbound_enabled", "ai_voice",
                          "user_display_name", "ai_numbers_cache", "device_registered"}) {
    EXPECT_FALSE(preferences->containsKey(key)) << key;
  }
  EXPECT_EQ(preferences->getString(kPendingVerifyEmailKey), "ann@example.com");
  EXPECT_EQ(runUntilDone(deviceIds.getOrCreateDeviceId()), deviceId);
  // Compared as a list, so the order counts too: the authenticated flag is cleared before the
  // context.
  EXPECT_EQ(userContext->calls, (std::vector<std::string>{"authenticated cleared", "context cleared"}));
}

TEST_F(SessionLifecycle, aKeyringThatRefusesTheDeletionsMarksItsEntriesStale) {
  // From here the store refuses its operations, so the deletions fail while clearLocalSession
  // still has to finish. The marker goes to the preferences, which do not depend on the keyring.
  keyring->failWith("the keyring went away");
  runUntilDone(auth->clearLocalSession());
  EXPECT_EQ(preferences->getBool("auth_secure_storage_stale"), true);
  // The keyring works again and still holds the old entries. The token read below therefore comes
  // back empty because of the marker and not because the read failed.
  keyring->failWith(std::nullopt);
  EXPECT_FALSE(keyring->entries().empty());
  EXPECT_EQ(runUntilDone(tokens->getAccessToken()), std::nullopt) << "a stale entry was read";
}

// Three sign-outs in a row: one the service accepts, one without a session, and one whose
// connection is dropped. The local session is gone after each, whatever the service did.
TEST_F(SessionLifecycle, logoutTellsTheServiceAndClearsEvenWhenItCannot) {
  service.onPost("/api/v1/auth/logout", [](const RecordedRequest&, FakeReply& reply) { reply.status(204); });
  runUntilDone(auth->logout());
  const RecordedRequest sent = requestsTo("/api/v1/auth/logout").at(0);
  EXPECT_EQ(sent.headers.get("Authorization"), "Bearer access-1");
  EXPECT_EQ(sent.json(), (nlohmann::json{{"refresh_token", "refresh-1"}}));
  EXPECT_TRUE(keyring->entries().empty());

  // Forgets the first logout request, so that the empty list below speaks of the second call
  // alone.
  service.clearRequests();
  runUntilDone(auth->logout());
  EXPECT_TRUE(requestsTo("/api/v1/auth/logout").empty()) << "a logout without a token went out";

  runUntilDone(auth->signIn("ann@example.com", "pw"));
  // Dropping the connection gives no status at all, unlike an error answer; the logout must
  // neither throw nor keep the tokens.
  service.onPost("/api/v1/auth/logout", [](const RecordedRequest&, FakeReply& reply) { reply.drop(); });
  runUntilDone(auth->logout());
  EXPECT_TRUE(keyring->entries().empty());
  EXPECT_EQ(presence.present(), false);
}

// Where a forced sign-out leads depends on the screen shown: the settings give way to /login,
// while /account-deletion stays. handleUnauthorized follows the same rule for that screen.
TEST_F(SessionLifecycle, forceLogoutLeavesSignedInScreensOnly) {
  router.go("/settings/security");
  runUntilDone(auth->forceLogout("sse_token_revoked:admin"));
  EXPECT_EQ(router.state().path(), "/login");
  router.go("/account-deletion");
  runUntilDone(auth->forceLogout("token_version"));
  EXPECT_EQ(router.state().path(), "/account-deletion");

  runUntilDone(auth->handleUnauthorized());
  EXPECT_EQ(router.state().path(), "/account-deletion");
}

// Shared by all recorded providers. As a function-local static it is built on first use, so it
// does not depend on the order in which the global providers are initialised.
std::vector<std::string>& disposals() {
  static std::vector<std::string> order;
  return order;
}

// A provider whose disposal leaves its name in disposals(). The closures keep the pointer and not
// a copy of the text, so `name` must outlive the provider; the callers pass string literals.
engine::Provider<int> recordedProvider(const char* name) {
  return engine::Provider<int>(name, [name](engine::Ref& ref) {
    ref.onDispose([name] { disposals().push_back(name); });
    return 1;
  });
}

const engine::Provider<int> profileState = recordedProvider("profile");
const engine::Provider<int> refusalState = recordedProvider("callStartRefusal");
const engine::Provider<int> feedState = recordedProvider("conversations");
const engine::Provider<int> jobsState = recordedProvider("jobsList");
const engine::Provider<int> calendarState = recordedProvider("calendar");
const engine::Provider<int> recentsState = recordedProvider("recents");
const engine::Provider<int> contactsState = recordedProvider("contactsCache");

// The sets are added from the last slot to the first, the reverse of the expected order. Running
// them in order of registration would put recents first instead of profile.
TEST(UserScopedResets, runTheSetsInSlotOrderWhateverTheOrderOfRegistration) {
  // Within one set the providers go in the order listed: recents, then contactsCache, as the
  // expected list below has them.
  const engine::ResetSet phone{recentsState, contactsState};
  const engine::ResetSet calendar{calendarState};
  const engine::ResetSet jobs{jobsState};
  const engine::ResetSet feeds{feedState};
  const engine::ResetSet billing{refusalState};
  const engine::ResetSet account{profileState};
  UserScopedResets resets;
  resets.add(UserScopeSlot::phoneLists, phone);
  resets.add(UserScopeSlot::calendar, calendar);
  resets.add(UserScopeSlot::jobsList, jobs);
  resets.add(UserScopeSlot::numbersAndFeeds, feeds);
  resets.add(UserScopeSlot::callStartRefusal, billing);
  resets.add(UserScopeSlot::accountState, account);

  engine::ProviderContainer container;
  for (const auto* provider : {&profileState, &refusalState, &feedState, &jobsState, &calendarState,
                               &recentsState, &contactsState}) {
    // A provider has to be read once to have a state to dispose of; one left unread would be
    // missing from the recorded order.
    EXPECT_EQ(container.read(*provider), 1);
  }
  // The list is a global that lasts as long as the process, so it is emptied right before the
  // reset being measured.
  disposals().clear();
  resetUserScopedProviders(container, resets);
  EXPECT_EQ(disposals(), (std::vector<std::string>{"profile", "callStartRefusal", "conversations", "jobsList",
                                                   "calendar", "recents", "contactsCache"}));
  EXPECT_EQ(container.read(profileState), 1) << "a reset provider is rebuilt on its next read";
}

}  // namespace
}  // namespace velmora
