#include "clientcore/features/splash/splash_bootstrap.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "clientcore/core/auth/device_challenge_args.h"
#include "engine/async/fake_clock.h"
#include "engine/async/sleep_for.h"
#include "engine/async/spawn.h"
#include "tests/support/platform_fakes/platform_fakes.h"
#include "tests/support/run_until_done.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;

struct Stored {
  std::optional<std::string> userId;
  std::optional<std::string> token;
  std::optional<std::string> scope;
};

struct Asked {
  std::chrono::milliseconds limit{0};
  std::string scope;
  std::optional<std::string> userId;
  int times = 0;
};

struct Rig {
  std::shared_ptr<engine::platform::JsonPreferences> preferences = testing::makeTempPreferences();
  std::shared_ptr<SessionPresence> presence = std::make_shared<SessionPresence>();
  Stored stored;
  Asked asked;
  PostAuthDestination answer = PostAuthDestination::home;
  std::function<engine::Task<bool>()> probe;
  // What the bootstrap did, in order.
  std::vector<std::string> steps;

  SplashDependencies dependencies() {
    SplashDependencies deps;
    deps.preferences = preferences;
    deps.sessionPresence = presence;
    deps.restoreTabBarMeasurements = [this](const engine::platform::Preferences& from) {
      steps.push_back(&from == preferences.get() ? "restore from the store" : "restore from elsewhere");
    };
    deps.userId = [this]() -> engine::Task<std::optional<std::string>> {
      steps.push_back("read user id");
      co_return stored.userId;
    };
    deps.accessToken = [this]() -> engine::Task<std::optional<std::string>> { co_return stored.token; };
    deps.scope = [this] { return stored.scope; };
    deps.resolveDestination = [this](std::chrono::milliseconds limit, std::string scope,
                                     std::optional<std::string> userId) -> engine::Task<PostAuthDestination> {
      asked = {limit, std::move(scope), std::move(userId), asked.times + 1};
      co_return answer;
    };
    deps.glassProbe = probe;
    return deps;
  }
  SplashRoute decide() {
    SplashBootstrap bootstrap(dependencies());
    return testing::runUntilDone(bootstrap.decide());
  }
};

// The tab bar's stored measurements are back before the stored session is read, whatever the route.
TEST(SplashBootstrap, TheTabBarMeasurementsAreRestoredFirst) {
  for (const Stored& stored : std::vector<Stored>{{}, {"u1", "access", "full"}}) {
    Rig rig;
    rig.stored = stored;
    rig.decide();
    EXPECT_EQ(rig.steps, (std::vector<std::string>{"restore from the store", "read user id"}));
  }
}

TEST(SplashBootstrap, AnUnfinishedEmailVerificationWinsOverAStoredSession) {
  Rig rig;
  rig.stored = {"u1", "access", "full"};
  rig.preferences->setString("pending_verify_type", "email");
  rig.preferences->setString("pending_verify_email", "ada@example.com");
  const SplashRoute route = rig.decide();
  EXPECT_EQ(route.location, "/verify");
  EXPECT_EQ(std::any_cast<std::string>(route.extra), "ada@example.com");
  EXPECT_EQ(rig.presence->present(), true);
  EXPECT_EQ(rig.asked.times, 0);
}

TEST(SplashBootstrap, AnUnfinishedDeviceChallengeIsRestoredEvenWithoutUserIdOrToken) {
  Rig rig;
  rig.preferences->setString("pending_verify_type", "device_challenge");
  rig.preferences->setString("pending_verify_email", "ada@example.com");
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
  EXPECT_EQ(rig.presence->present(), false);
}

TEST(SplashBootstrap, RoutesByTheStoredSession) {
  struct Case {
    const char* name;
    Stored stored;
    bool onlyTypeStored;
    bool firstRunCompleted;
    PostAuthDestination answer;
    const char* location;
    bool presence;
    int asked;
    std::chrono::milliseconds limit;
    const char* scope;
  };
  const Case cases[] = {
      {"signed out", {}, false, false, PostAuthDestination::home, "/login", false, 0, 0ms, ""},
      {"an empty token is signed out", {"u1", "", "full"}, false, false, PostAuthDestination::home, "/login",
       false, 0, 0ms, ""},
      {"a half-stored verification is ignored", {}, true, false, PostAuthDestination::home, "/login", false, 0,
       0ms, ""},
      {"signed in, first visit", {"u1", "access", "full"}, false, false, PostAuthDestination::home, "/build",
       true, 1, 8000ms, "full"},
      {"signed in, first run done", {"u1", "access", "full"}, false, true, PostAuthDestination::home, "/build",
       true, 1, 2500ms, "full"},
      {"no stored scope counts as full", {"u1", "access", std::nullopt}, false, false,
       PostAuthDestination::legalConsent, "/legal/consent", true, 1, 8000ms, "full"},
      {"device management", {"u1", "access", "device_mgmt_only"}, false, false,
       PostAuthDestination::deviceManagement, "/device-management", true, 1, 8000ms, "device_mgmt_only"},
      {"no user id", {std::nullopt, "access", "full"}, false, false, PostAuthDestination::login, "/login", true,
       1, 8000ms, "full"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.stored = c.stored;
    rig.answer = c.answer;
    if (c.onlyTypeStored) rig.preferences->setString("pending_verify_type", "email");
    if (c.firstRunCompleted) rig.preferences->setBool("onboarding_completed_u1", true);
    const SplashRoute route = rig.decide();
    EXPECT_EQ(route.location, c.location);
    EXPECT_EQ(rig.presence->present(), c.presence);
    EXPECT_EQ(rig.asked.times, c.asked);
    if (c.asked) {
      EXPECT_EQ(rig.asked.limit, c.limit);
      EXPECT_EQ(rig.asked.scope, c.scope);
      EXPECT_EQ(rig.asked.userId, c.stored.userId);
    }
  }
}

TEST(SplashBootstrap, GoingHomeWaitsForTheGlassProbeAtMost300Milliseconds) {
  engine::FakeClock clock;
  engine::ScopedClockOverride useIt(clock);
  Rig rig;
  rig.stored = {"u1", "access", "full"};
  rig.probe = []() -> engine::Task<bool> {
    co_await engine::sleepFor(1h);
    co_return false;
  };
  SplashBootstrap bootstrap(rig.dependencies());
  std::optional<SplashRoute> route;
  engine::spawn(
      [](SplashBootstrap& b, std::optional<SplashRoute>& out) -> engine::Task<void> {
        out = co_await b.decide();
      }(bootstrap, route),
      "splash");
  testing::runMainLoopUntil([&] { return rig.asked.times == 1; }, 5s);
  clock.advance(299ms);
  EXPECT_FALSE(route.has_value());
  clock.advance(1ms);
  testing::runMainLoopUntil([&] { return route.has_value(); }, 5s);
  EXPECT_EQ(route->location, "/build");
}

}  // namespace
}  // namespace velmora
