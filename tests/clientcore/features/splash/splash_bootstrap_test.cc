// Where the start-up screen sends the person, on a container wired like the program's against the fake
// service: an unfinished verification wins, a stored session goes through the post-sign-in decision on the
// real profile (fetched within 8 s, 2.5 s for a returning person), everyone else signs in, and going home
// waits at most 300 ms for the native glass probe.
#include "clientcore/features/splash/splash_bootstrap.h"

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/api/startup_gate.h"
#include "clientcore/core/auth/device_challenge_args.h"
#include "clientcore/core/navigation/post_auth_decision.h"
#include "clientcore/core/widgets/glass/native_glass_availability.h"
#include "engine/async/fake_clock.h"
#include "engine/async/gate.h"
#include "engine/async/sleep_for.h"
#include "engine/async/spawn.h"
#include "tests/clientcore/core/auth/auth_test_container.h"
#include "tests/support/fake_service/fake_service.h"
#include "tests/support/fake_time.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_until_done.h"

namespace velmora::splash {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::FakeReply;
using testing::RecordedRequest;

constexpr const char* kProfilePath = "/api/v1/me/profile";

json accepted(const std::string& version) {
  return {{"version", version}, {"accepted_at", "2025-01-01T00:00:00Z"}};
}

// A profile with every consent; `firstRunAnswered` adds the answer to the first-run question.
json profile(bool consents, bool firstRunAnswered = true) {
  json body{{"user_id", "u1"}, {"consents", json::object()}};
  if (consents) {
    body["consents"] = {{"terms_of_service", accepted("1")},
                        {"privacy_policy", accepted("1")},
                        {"eula", accepted("1")},
                        {"ai_processing", accepted("1")},
                        {"age_18_plus", accepted("18")}};
  }
  if (firstRunAnswered) body["first_run_outcomes_version"] = 1;
  return body;
}

struct Stored {
  std::optional<std::string> userId;
  std::optional<std::string> token;
  std::optional<std::string> scope;
  // Only the type of a pending verification, without its address.
  bool pendingTypeOnly = false;
};

struct Rig {
  testing::FakeService service;
  std::vector<engine::Override> extra;
  std::unique_ptr<testing::AuthTestContainer> wired;

  explicit Rig(std::vector<engine::Override> overrides = {}) {
    overrides.push_back(engine::overrideWithValue(
        apiClientSettingsProvider,
        std::make_shared<const ApiClientSettings>(ApiClientSettings{service.baseUrl() + "/api/v1"})));
    wired = std::make_unique<testing::AuthTestContainer>(service, std::move(overrides));
  }

  engine::ProviderContainer& container() { return wired->container; }
  engine::platform::JsonPreferences& preferences() { return *wired->preferences; }

  void store(const Stored& stored) {
    if (stored.userId) {
      testing::runUntilDone(wired->keyring->write(std::string(AuthTokens::kUserIdKey), *stored.userId));
    }
    if (stored.token) {
      testing::runUntilDone(wired->keyring->write(std::string(AuthTokens::kAccessTokenKey), *stored.token));
    }
    if (stored.scope) preferences().setString(AuthTokens::kScopeKey, *stored.scope);
    if (stored.pendingTypeOnly) preferences().setString("pending_verify_type", "email");
  }
  void serveProfile(std::optional<json> body, std::chrono::milliseconds delay = 0ms) {
    service.onGet(kProfilePath, [body, delay](const RecordedRequest&, FakeReply& reply) {
      if (body) {
        reply.json(*body);
      } else {
        reply.status(500);
      }
      if (delay > 0ms) reply.delay(delay);
    });
  }
  int profileRequests() const {
    int n = 0;
    for (const RecordedRequest& request : service.requests()) n += request.path == kProfilePath;
    return n;
  }
  std::optional<bool> presence() { return container().read(sessionPresenceProvider)->present(); }
  std::optional<PostAuthDestination> gate() { return container().read(postAuthGateProvider)->pending(); }

  SplashRoute decide() {
    SplashBootstrap bootstrap(container());
    return testing::runUntilDone(bootstrap.decide());
  }
  // The decision run on the main loop, for a test that looks on while it waits; `out` holds its route once
  // it is made.
  static void decideOnTheLoop(SplashBootstrap& bootstrap, std::optional<SplashRoute>& out) {
    engine::spawn(
        [](SplashBootstrap& b, std::optional<SplashRoute>& route) -> engine::Task<void> {
          route = co_await b.decide();
        }(bootstrap, out),
        "decide");
  }
};

TEST(SplashBootstrap, AnUnfinishedEmailVerificationWinsOverAStoredSession) {
  Rig rig;
  rig.store({"u1", "access", "full"});
  rig.serveProfile(profile(true));
  rig.preferences().setString("pending_verify_type", "email");
  rig.preferences().setString("pending_verify_email", "ada@example.com");
  const SplashRoute route = rig.decide();
  EXPECT_EQ(route.location, "/verify");
  EXPECT_EQ(std::any_cast<std::string>(route.extra), "ada@example.com");
  EXPECT_EQ(rig.presence(), true);
  EXPECT_EQ(rig.profileRequests(), 0);
}

TEST(SplashBootstrap, AnUnfinishedDeviceChallengeIsRestoredEvenWithoutUserIdOrToken) {
  Rig rig;
  rig.preferences().setString("pending_verify_type", "device_challenge");
  rig.preferences().setString("pending_verify_email", "ada@example.com");
  const SplashRoute route = rig.decide();
  EXPECT_EQ(route.location, "/device-challenge");
  const auto& args = std::any_cast<const DeviceChallengeArgs&>(route.extra);
  EXPECT_EQ(args.response.challengeToken, "");
  EXPECT_EQ(args.response.userId, "");
  EXPECT_EQ(args.response.emailHint, "ada@example.com");
  EXPECT_EQ(args.response.deviceLimit, 0);
  EXPECT_EQ(args.response.activeCount, 0);
  EXPECT_EQ(args.email, "ada@example.com");
  EXPECT_FALSE(args.link.has_value());
  EXPECT_EQ(rig.presence(), false);
}

TEST(SplashBootstrap, RoutesByTheStoredSession) {
  using D = PostAuthDestination;
  const std::optional<json> complete = profile(true);
  const std::optional<json> noConsents = profile(false);
  const std::optional<json> failing;
  const std::string kDevices("device_mgmt_only");
  struct Case {
    const char* name;
    Stored stored;
    std::optional<json> served;
    const char* location;
    int profileRequests;
    std::optional<D> gate;
    // Only a signed-out person's sign-in comes in without the crossfade.
    bool atOnce;
  };
  const Case cases[] = {
      {"signed out", {}, complete, "/login", 0, {}, true},
      {"an empty token is signed out", {"u1", "", "full"}, complete, "/login", 0, {}, true},
      {"a half-stored verification is ignored", {.pendingTypeOnly = true}, complete, "/login", 0, {}, true},
      {"signed in with every answer goes home", {"u1", "access", "full"}, complete, "/build", 1, {}, false},
      {"no stored scope is full",
       {"u1", "access", {}},
       noConsents,
       "/legal/consent",
       1,
       D::legalConsent,
       false},
      {"a failed profile goes home", {"u1", "access", "full"}, failing, "/build", 1, {}, false},
      {"devices only",
       {"u1", "access", kDevices},
       complete,
       "/device-management",
       0,
       D::deviceManagement,
       false},
      {"no user id", {std::nullopt, "access", "full"}, complete, "/login", 0, D::login, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.store(c.stored);
    rig.serveProfile(c.served);
    const SplashRoute route = rig.decide();
    EXPECT_EQ(route.location, c.location);
    // The flag follows the stored token, whatever the destination.
    EXPECT_EQ(rig.presence(), c.stored.token.has_value() && !c.stored.token->empty());
    EXPECT_EQ(rig.profileRequests(), c.profileRequests);
    EXPECT_EQ(rig.gate(), c.gate);
    EXPECT_EQ(route.atOnce, c.atOnce);
  }
}

// A profile that does not come is given up after the limit, shorter for a person who finished the first run
// on this desktop; the stored first-run answer then decides.
// The program builds its first screen before the start-up has identified the device: a signed-out start
// goes to sign-in at once, and a stored session asks nothing of the service until the start-up gate opens.
TEST(SplashBootstrap, OnlyAStoredSessionWaitsForTheStartUpToIdentifyTheDevice) {
  for (const bool signedIn : {false, true}) {
    SCOPED_TRACE(signedIn ? "signed in" : "signed out");
    engine::Gate started;
    Rig rig({engine::overrideWithValue(startupGateProvider, started)});
    if (signedIn) rig.store({"u1", "access", "full"});
    rig.serveProfile(profile(true));
    SplashBootstrap bootstrap(rig.container());
    std::optional<SplashRoute> route;
    Rig::decideOnTheLoop(bootstrap, route);
    if (!signedIn) {
      ASSERT_TRUE(testing::runMainLoopUntil([&] { return route.has_value(); }));
      EXPECT_EQ(route->location, "/login");
      EXPECT_FALSE(started.isOpen());
      continue;
    }
    // Long enough for the keyring reads and a profile request, had one been made.
    EXPECT_FALSE(testing::runMainLoopUntil([&] { return route.has_value(); }, 300ms));
    EXPECT_EQ(rig.profileRequests(), 0);
    EXPECT_EQ(rig.presence(), true);
    started.open();
    ASSERT_TRUE(testing::runMainLoopUntil([&] { return route.has_value(); }));
    EXPECT_EQ(rig.profileRequests(), 1);
    EXPECT_EQ(route->location, "/build");
  }
}

TEST(SplashBootstrap, TheProfileIsWaitedForWithinItsLimit) {
  struct Case {
    const char* name;
    bool firstRunCompleted;
    std::chrono::milliseconds limit;
  };
  const Case cases[] = {{"first visit", false, SplashBootstrap::kProfileLimit},
                        {"first run done", true, SplashBootstrap::kReturningProfileLimit}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    velmora::testing::FakeTime clock;
    testing::LogCapture log;
    Rig rig;
    rig.store({"u1", "access", "full"});
    rig.serveProfile(profile(true), 1h);
    if (c.firstRunCompleted) rig.preferences().setBool(onboardingCompletedKey("u1"), true);
    SplashBootstrap bootstrap(rig.container());
    std::optional<SplashRoute> route;
    engine::spawn(
        [](SplashBootstrap& b, std::optional<SplashRoute>& out) -> engine::Task<void> {
          out = co_await b.decide();
        }(bootstrap, route),
        "splash");
    ASSERT_TRUE(testing::runMainLoopUntil([&] { return rig.profileRequests() == 1; }));
    clock.advance(c.limit - 1ms);
    testing::drainMainLoop();
    EXPECT_FALSE(route.has_value());
    clock.advance(1ms);
    ASSERT_TRUE(testing::runMainLoopUntil([&] { return route.has_value(); }));
    EXPECT_EQ(route->location, "/build");
    EXPECT_EQ(log.count("Profile unavailable for the post-sign-in decision"), 1);
  }
}

TEST(SplashBootstrap, GoingHomeWaitsForTheGlassProbeAtMost300Milliseconds) {
  velmora::testing::FakeTime clock;
  // A desktop whose answer never comes.
  Rig rig({engine::override(widgets::liquidGlassAvailableProvider, [](engine::Ref&) -> engine::Task<bool> {
    co_await engine::sleepFor(1h);
    co_return false;
  })});
  rig.store({"u1", "access", "full"});
  rig.serveProfile(profile(true));
  SplashBootstrap bootstrap(rig.container());
  std::optional<SplashRoute> route;
  Rig::decideOnTheLoop(bootstrap, route);
  // The decision is made (home stores the first-run answer) before the probe is waited for.
  ASSERT_TRUE(testing::runMainLoopUntil(
      [&] { return rig.preferences().getBool(firstRunOutcomesRespondedKey("u1")) == true; }));
  clock.advance(299ms);
  testing::drainMainLoop();
  EXPECT_FALSE(route.has_value());
  clock.advance(1ms);
  ASSERT_TRUE(testing::runMainLoopUntil([&] { return route.has_value(); }));
  EXPECT_EQ(route->location, "/build");
}

}  // namespace
}  // namespace velmora::splash
