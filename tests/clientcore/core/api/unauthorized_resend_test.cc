// The re-sends after a 401, on a fake clock that moves only where the test moves it: whatever else is
// under way (another request's refresh, the refresh's cooldown, the keyring storing a refreshed session), a
// refused request's first re-send needs no time at all, its second only the shared refresh, then 0.5 s and
// 1 s.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/auth/auth_service_provider.h"
#include "engine/async/fake_clock.h"
#include "engine/async/spawn.h"
#include "tests/clientcore/core/api/api_test_fixture.h"
#include "tests/support/fake_service/held_reply.h"
#include "tests/support/fake_time.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;
using engine::http::HttpError;

class UnauthorizedResendTest : public ApiClientTest {
 protected:
  UnauthorizedResendTest() {
    signIn("access-1");
    runUntilDone(wired.keyring->write(std::string(AuthTokens::kRefreshTokenKey), "refresh-1"));
    runUntilDone(wired.keyring->write(std::string(AuthTokens::kUserIdKey), "U-1"));
    service.onPost("/api/v1/auth/refresh", [this](const RecordedRequest&, FakeReply& reply) {
      ++refreshes;
      reply.json({{"access_token", "access-" + std::to_string(refreshes + 1)},
                  {"refresh_token", "refresh-2"},
                  {"user_id", "U-1"},
                  {"scope", "full"},
                  {"device_limit", 2},
                  {"token_version", 4}});
      if (holdRefresh) heldRefresh.hold(reply);
    });
  }

  // Every answer to `path` is 401; the fake time of each arrival is noted.
  void refuse(const std::string& path) {
    service.onGet("/api/v1" + path, [this, path](const RecordedRequest&, FakeReply& reply) {
      arrivals[path].push_back(clock.now() - start);
      reply.json({{"error", "Unauthorized"}}, 401);
    });
  }

  // Starts a GET of `path`; `ended` is set when it ends either way.
  void send(const std::string& path) {
    engine::spawn(
        [](std::shared_ptr<ApiClient> client, std::string target,
           std::map<std::string, int>& out) -> engine::Task<void> {
          try {
            co_await client->get(target);
            out[target] = 200;
          } catch (const HttpError& error) {
            out[target] = error.statusCode().value_or(0);
          }
        }(api, path, ended),
        "UnauthorizedResendTest.send");
  }

  // Runs the loop, without moving the clock, until `path` has arrived `count` times.
  ::testing::AssertionResult arrivesWithoutTime(const std::string& path, std::size_t count) {
    const engine::Clock::TimePoint before = clock.now();
    if (!runMainLoopUntil([&] { return arrivals[path].size() >= count; }))
      return ::testing::AssertionFailure() << path << " arrived " << arrivals[path].size() << " times, not "
                                           << count << ", while the clock stood still";
    if (clock.now() != before) return ::testing::AssertionFailure() << "the clock moved";
    return ::testing::AssertionSuccess();
  }

  engine::FakeClock clock;
  engine::ScopedClockOverride useClock{clock};
  engine::Clock::TimePoint start = clock.now();
  std::map<std::string, std::vector<engine::Clock::Duration>> arrivals;
  std::map<std::string, int> ended;
  bool holdRefresh = false;  // refreshes wait in heldRefresh for the test
  HeldReply heldRefresh;
  int refreshes = 0;
};

// Within the cooldown every refresh is the cached one: each of several refused requests is sent three
// times before any time passed, the fourth time after 0.5 s and the fifth after 1 s more.
TEST_F(UnauthorizedResendTest, withinTheCooldownTheFirstTwoResendsOfEachRequestNeedNoTime) {
  runUntilDone(wired.container.read(authServiceProvider)->refreshSession());
  ASSERT_EQ(refreshes, 1);
  const std::vector<std::string> paths{"/me/profile", "/me/numbers", "/me/calls", "/me/subscriptions"};
  for (const std::string& path : paths) refuse(path);
  for (const std::string& path : paths) send(path);
  for (const std::string& path : paths) ASSERT_TRUE(arrivesWithoutTime(path, 3));
  clock.advance(500ms - 1ms);
  for (const std::string& path : paths) EXPECT_EQ(arrivals[path].size(), 3u) << path;
  clock.advance(1ms);
  for (const std::string& path : paths) ASSERT_TRUE(arrivesWithoutTime(path, 4));
  clock.advance(1000ms);
  for (const std::string& path : paths) ASSERT_TRUE(arrivesWithoutTime(path, 5));
  ASSERT_TRUE(runMainLoopUntil([&] { return ended.size() == paths.size(); }));
  for (const std::string& path : paths) EXPECT_EQ(ended[path], 401) << path;
  EXPECT_EQ(refreshes, 1);
}

// A request refused while another request's refresh is on its way is sent again at once; its second re-send
// shares that refresh.
TEST_F(UnauthorizedResendTest, aRequestRefusedDuringAnotherRequestsRefreshIsResentAtOnce) {
  holdRefresh = true;
  refuse("/me/profile");
  refuse("/me/numbers");
  send("/me/profile");
  ASSERT_TRUE(arrivesWithoutTime("/me/profile", 2));
  ASSERT_TRUE(runMainLoopUntil([&] { return heldRefresh.arrived(); }));
  EXPECT_EQ(refreshes, 1);
  send("/me/numbers");
  ASSERT_TRUE(arrivesWithoutTime("/me/numbers", 2)) << "the first re-send waited for the other's refresh";
  heldRefresh.answer();
  ASSERT_TRUE(arrivesWithoutTime("/me/profile", 3));
  ASSERT_TRUE(arrivesWithoutTime("/me/numbers", 3));
  EXPECT_EQ(refreshes, 1);
  clock.advance(500ms);
  ASSERT_TRUE(arrivesWithoutTime("/me/profile", 4));
  ASSERT_TRUE(arrivesWithoutTime("/me/numbers", 4));
  clock.advance(1000ms);
  ASSERT_TRUE(arrivesWithoutTime("/me/profile", 5));
  ASSERT_TRUE(arrivesWithoutTime("/me/numbers", 5));
  ASSERT_TRUE(runMainLoopUntil([&] { return ended.size() == 2; }));
  EXPECT_EQ(refreshes, 1) << "the later asks fall in the cooldown";
}

// On fake time that passes only when nothing is left to do now, with a keyring that takes 200 ms a call and
// serves its calls in order, as the desktop's does.
class ResendWhileTheSessionIsStoredTest : public ApiClientTest {
 protected:
  ResendWhileTheSessionIsStoredTest() {
    signIn("access-1");
    runUntilDone(wired.keyring->write(std::string(AuthTokens::kRefreshTokenKey), "refresh-1"));
    runUntilDone(wired.keyring->write(std::string(AuthTokens::kUserIdKey), "U-1"));
    service.onPost("/api/v1/auth/refresh", [this](const RecordedRequest&, FakeReply& reply) {
      ++refreshes;
      reply.json({{"access_token", "access-2"},
                  {"refresh_token", "refresh-2"},
                  {"user_id", "U-1"},
                  {"scope", "full"},
                  {"device_limit", 2},
                  {"token_version", 4}});
    });
    for (const std::string path : {"/me/profile", "/me/numbers"}) {
      service.onGet("/api/v1" + path, [this, path](const RecordedRequest& request, FakeReply& reply) {
        arrivals[path].push_back(clock.now() - start);
        tokens[path].push_back(request.headers.get("Authorization").value_or(""));
        reply.json({{"error", "Unauthorized"}}, 401);
      });
    }
    // The session as a signed-in start has read it, before the keyring takes its time.
    const std::shared_ptr<AuthTokens> stored = wired.container.read(authTokensProvider);
    runUntilDone(stored->getAccessToken());
    runUntilDone(stored->getRefreshToken());
    runUntilDone(stored->getUserId());
    wired.keyring->takeEach(200ms);
  }

  void send(const std::string& path) {
    engine::spawn(
        [](std::shared_ptr<ApiClient> client, std::string target,
           std::set<std::string>& out) -> engine::Task<void> {
          try {
            co_await client->get(target);
          } catch (const HttpError&) {
          }
          out.insert(target);
        }(api, path, ended),
        "ResendWhileTheSessionIsStoredTest.send");
  }

  FakeTime clock;
  engine::Clock::TimePoint start = clock.now();
  std::map<std::string, std::vector<engine::Clock::Duration>> arrivals;
  std::map<std::string, std::vector<std::string>> tokens;
  std::set<std::string> ended;
  int refreshes = 0;
};

// A request that starts while another request's refreshed session is being written to the keyring goes out
// at once with the new token, and so does its first re-send: neither waits behind the keyring's writes.
TEST_F(ResendWhileTheSessionIsStoredTest, aRequestAndItsFirstResendDoNotWaitForTheKeyring) {
  send("/me/profile");
  clock.advance(100ms);
  ASSERT_EQ(refreshes, 1) << "the profile's ladder refreshed the session";
  ASSERT_EQ(arrivals["/me/profile"].size(), 2u);
  send("/me/numbers");
  ASSERT_TRUE(clock.runUntil([&] { return ended.size() == 2; }));
  const std::vector<engine::Clock::Duration>& numbers = arrivals["/me/numbers"];
  ASSERT_EQ(numbers.size(), 5u);
  EXPECT_EQ(numbers[0], 100ms) << "the request waited for the other's session to be stored";
  EXPECT_EQ(numbers[1], numbers[0]) << "the first re-send waited";
  EXPECT_EQ(tokens["/me/numbers"][0], "Bearer access-2");
  // The refresh ends once its three keyring writes have: the profile's second re-send follows it at once.
  EXPECT_EQ(arrivals["/me/profile"].at(2), 600ms) << "the second re-send waited for more than the refresh";
  EXPECT_EQ(tokens["/me/profile"].at(2), "Bearer access-2");
  EXPECT_EQ(refreshes, 1);
}

}  // namespace
}  // namespace velmora::testing
