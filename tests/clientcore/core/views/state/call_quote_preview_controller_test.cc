/*
 * Drives the call quote preview through debounce, request, answer, expiry, sign-out and app
 * lifecycle, and checks the display it ends in. A configuration carries the target, the loader and
 * the clock; the loader goes through the real API client to a fake service, whose reply a test can
 * replace. Time is stepped by hand, while answers arrive only when the main loop runs, so the
 * tests advance the clock first and then run the loop. The same presence and lifecycle objects are
 * shared by the fixture and the controller, which lets a test change them under a live preview.
 */
#include "clientcore/core/views/state/call_quote_preview_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clientcore/core/auth/auth_service_provider.h"
#include "engine/async/fake_clock.h"
#include "engine/async/sleep_for.h"
#include "tests/clientcore/core/api/api_test_fixture.h"
#include "tests/clientcore/core/views/domain_answers.h"
#include "tests/support/fake_time.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using Display = CallQuotePreviewDisplay;

// The two targets differ only in the destination, so the destinations seen by the service tell
// which one was asked for.
const CallQuoteTarget kFirst("+4930123456", "+15550100");
const CallQuoteTarget kSecond("+4930999999", "+15550100");

// The preview's state against the fake service through the real API client, on a fake engine clock whose
// wall clock starts now.
class CallQuotePreviewControllerTest : public ApiClientTest {
 protected:
  CallQuotePreviewControllerTest() {
    signIn();
    service.onGet("/api/v1/me/billing/quote", [this](const RecordedRequest& request, FakeReply& reply) {
      // The override is looked up on each request, so a test can set it after the fixture is built
      // and change it between requests.
      if (answer) {
        answer(request, reply);
        return;
      }
      // The expiry is taken from the fake wall clock when the request arrives, so time already
      // stepped does not shorten the default quote's 60 seconds.
      reply.json(paidQuote(wall.now() + 60s));
    });
  }

  // Each call builds a complete configuration, so two calls with equal arguments differ only in
  // their function objects. The controller must compare the target and the revision, not the
  // callbacks.
  CallQuotePreviewConfig config(std::optional<CallQuoteTarget> target, std::int64_t revision = 1) {
    return {.target = std::move(target),
            .compact = true,
            .loadQuote = [api = api](
                             CallQuoteTarget t,
                             engine::CancelToken c) { return api->getCallQuote(std::move(t), std::move(c)); },
            .now = [wall = wall] { return wall.now(); },
            .walletRevision = revision};
  }

  std::unique_ptr<CallQuotePreviewController> preview(CallQuotePreviewConfig settings) {
    // The callback captures the fixture, so a controller must not outlive the test body that owns
    // it.
    return std::make_unique<CallQuotePreviewController>(std::move(settings), presence, lifecycle,
                                                        [this] { ++changes; });
  }

  // The destinations the service was asked for, in order.
  std::vector<std::string> asked() const {
    std::vector<std::string> out;
    for (const auto& request : service.requests()) {
      for (const auto& [key, value] : request.query)
        if (key == "destination") out.push_back(value);
    }
    return out;
  }

  // Lets the debounce pass and the answer arrive.
  void answered(CallQuotePreviewController& state) {
    // The step of 500 ms covers the whole debounce. The preview already counts as loading during
    // that wait, so when nothing was asked the loop condition holds at once and this helper can be
    // called either way.
    clock.advance(500ms);
    ASSERT_TRUE(runMainLoopUntil([&] { return !state.loading(); }));
  }

  testing::FakeTime clock;
  // The wall clock is built on the fake clock, which must therefore be declared before it. Copies
  // of it held by a configuration move with the same stepped time.
  TestWallClock wall{clock, realNow()};
  // This is the presence object of the wired container, not a new one, so the session the client
  // uses and the one the preview watches are the same.
  std::shared_ptr<SessionPresence> presence = wired.container.read(sessionPresenceProvider);
  std::shared_ptr<AppLifecycle> lifecycle = std::make_shared<AppLifecycle>();
  std::function<void(const RecordedRequest&, FakeReply&)> answer;
  int changes = 0;
};

TEST_F(CallQuotePreviewControllerTest, ABurstOfTargetsWithinTheDebounceSendsOneRequestForTheLast) {
  auto state = preview(config(kFirst));
  EXPECT_EQ(state->display(), Display::loading);
  clock.advance(300ms);
  state->configure(config(kSecond));
  // The second target came at 300 ms and restarted the wait, so the request is due at 800 ms. At
  // 799 ms nothing may have been sent; without the restart the first target would have gone out at
  // 500 ms.
  clock.advance(499ms);
  drainMainLoop();
  EXPECT_TRUE(service.requests().empty());
  answered(*state);
  EXPECT_EQ(asked(), std::vector<std::string>{"+4930999999"});
  // The display is asserted first because the quote is dereferenced on the next line.
  ASSERT_EQ(state->display(), Display::quote);
  EXPECT_EQ(state->quote()->target(), kSecond);
}

TEST_F(CallQuotePreviewControllerTest, AnAnswerForAnOlderTargetIsDroppedAndTheNewTargetsRequestProceeds) {
  // A loader that waits a second of engine time before it asks, without the cancel token: the first answer
  // arrives after the target changed, as a request that could not be cancelled would.
  CallQuotePreviewConfig slow = config(kFirst);
  slow.loadQuote = [api = api](CallQuoteTarget t, engine::CancelToken) -> engine::Task<CallQuote> {
    co_await engine::sleepFor(1s);
    co_return co_await api->getCallQuote(std::move(t));
  };
  // Counted from here, the first loader starts at 500 ms and asks at 1500 ms. The second target is
  // set at 500 ms, so its loader starts at 1000 ms and asks at 2000 ms. The first answer therefore
  // lands while the second loader is still asleep.
  auto state = preview(slow);
  clock.advance(500ms);  // the first request waits
  slow.target = kSecond;
  state->configure(slow);
  clock.advance(500ms);  // the second request waits
  clock.advance(500ms);  // the first asks and its answer lands
  ASSERT_TRUE(runMainLoopUntil([&] { return service.requests().size() == 1; }));
  drainMainLoop();
  // Still loading is the point of the test: the late answer must neither show its quote nor end
  // the wait for the new target.
  EXPECT_EQ(state->display(), Display::loading);
  clock.advance(500ms);
  ASSERT_TRUE(runMainLoopUntil([&] { return !state->loading(); }));
  EXPECT_EQ(asked(), (std::vector<std::string>{"+4930123456", "+4930999999"}));
  ASSERT_EQ(state->display(), Display::quote);
  EXPECT_EQ(state->quote()->target(), kSecond);
}

TEST_F(CallQuotePreviewControllerTest, EachAnswerEndsInItsDisplay) {
  struct Case {
    const char* name;
    std::function<void(FakeReply&)> reply;
    Display display;
  };
  // A 402 with a complete quote body is still a quote, one that lacks credits. Only 400 and 422
  // blame the details entered. Other failures, including an unreadable or empty 200 and a lost
  // connection, end as unavailable.
  const std::vector<Case> cases{
      {"a quote", [](FakeReply& r) { r.json(paidQuote(realNow() + 60s)); }, Display::quote},
      {"a quote on 402",
       [](FakeReply& r) {
         r.json(withChanges(paidQuote(realNow() + 60s),
                            {{"code", "insufficient_credits"}, {"minimum_required_credits", 150}}),
                402);
       },
       Display::quote},
      {"400: the details are wrong",
       [](FakeReply& r) {
         r.json({{"code", "invalid_destination"}}, 400);
       },
       Display::checkDetails},
      {"422: the details are wrong",
       [](FakeReply& r) {
         r.json({{"code", "unsupported"}}, 422);
       },
       Display::checkDetails},
      {"500",
       [](FakeReply& r) {
         r.json({{"error", "boom"}}, 500);
       },
       Display::unavailable},
      {"404", [](FakeReply& r) { r.status(404); }, Display::unavailable},
      {"a malformed quote",
       [](FakeReply& r) {
         r.json({{"service", "pstn_outbound"}});
       },
       Display::unavailable},
      {"no body", [](FakeReply& r) { r.status(200); }, Display::unavailable},
      {"a dropped connection", [](FakeReply& r) { r.drop(); }, Display::unavailable},
  };
  for (const Case& c : cases) {
    answer = [&c](const RecordedRequest&, FakeReply& reply) { c.reply(reply); };
    auto state = preview(config(kFirst));
    answered(*state);
    EXPECT_EQ(state->display(), c.display) << c.name;
    // The invalid flag must agree with the display, so that an outage does not mark the user's
    // input as wrong.
    EXPECT_EQ(state->invalid(), c.display == Display::checkDetails) << c.name;
  }
}

TEST_F(CallQuotePreviewControllerTest, AQuoteThatExpiredBeforeItArrivedIsUnavailable) {
  // The service's quote still holds for the client's HTTP layer, but the preview's clock is past it.
  TestWallClock late{clock, realNow() + 2min};
  CallQuotePreviewConfig settings = config(kFirst);
  settings.now = [late] { return late.now(); };
  auto state = preview(settings);
  answered(*state);
  EXPECT_EQ(state->display(), Display::unavailable);
  EXPECT_FALSE(state->invalid());
}

TEST_F(CallQuotePreviewControllerTest, AShownQuoteExpiresAtItsExpiryAndWhenTheAppStopsBeingResumed) {
  auto state = preview(config(kFirst));
  answered(*state);
  ASSERT_EQ(state->display(), Display::quote);
  // The remaining time is measured on the wall clock and converted to the engine clock's unit,
  // because the stepping below uses the engine clock.
  const auto left =
      std::chrono::duration_cast<engine::Clock::Duration>(state->quote()->expiresAt() - wall.now());
  clock.advance(left - 1ms);
  EXPECT_EQ(state->display(), Display::quote);
  // The last millisecond reaches the expiry itself, which already counts as expired.
  clock.advance(1ms);
  EXPECT_EQ(state->display(), Display::expired);

  for (AppLifecycleState leaving : {AppLifecycleState::inactive, AppLifecycleState::hidden}) {
    // An expired quote does not reload by itself, so each round needs a retry to have a fresh
    // quote to lose. The target is kept, so no new configuration is needed.
    state->retry();
    answered(*state);
    ASSERT_EQ(state->display(), Display::quote);
    lifecycle->set(leaving);
    EXPECT_EQ(state->display(), Display::expired);
    // Coming back asks for nothing by itself.
    const std::size_t before = service.requests().size();
    lifecycle->set(AppLifecycleState::resumed);
    clock.advance(2s);
    drainMainLoop();
    EXPECT_EQ(service.requests().size(), before);
    EXPECT_EQ(state->display(), Display::expired);
  }
}

TEST_F(CallQuotePreviewControllerTest, LeavingTheResumedStateDropsARequestInFlight) {
  // A loader that tells when its request has ended, however it ended.
  bool ended = false;
  CallQuotePreviewConfig watched = config(kFirst);
  watched.loadQuote = [api = api, &ended](CallQuoteTarget t,
                                          engine::CancelToken c) -> engine::Task<CallQuote> {
    // The destructor runs when the coroutine returns, throws or is destroyed while suspended, so
    // the flag is set on each way out.
    struct Ended {
      bool& flag;
      ~Ended() { flag = true; }
    } mark{ended};
    co_return co_await api->getCallQuote(std::move(t), std::move(c));
  };
  auto state = preview(watched);
  clock.advance(500ms);
  // The app may be hidden only after the request has left. Earlier, the test would cover a pending
  // debounce instead of a request in flight.
  ASSERT_TRUE(runMainLoopUntil([&] { return !sent.empty(); }));
  lifecycle->set(AppLifecycleState::hidden);
  EXPECT_EQ(state->display(), Display::expired);
  // Waiting for the loader to end gives a late result its chance to arrive. Checking the display
  // sooner could pass before such a result had changed it.
  ASSERT_TRUE(runMainLoopUntil([&] { return ended; }));
  drainMainLoop();
  EXPECT_EQ(state->display(), Display::expired);
  EXPECT_FALSE(state->quote());
}

TEST_F(CallQuotePreviewControllerTest, SigningOutClearsItAndSigningInWaitsForTheUser) {
  presence->set(true);
  auto state = preview(config(kFirst));
  answered(*state);
  ASSERT_EQ(state->display(), Display::quote);
  presence->set(false);
  EXPECT_EQ(state->display(), Display::empty);
  // While signed out nothing is asked, not even for a new target.
  state->configure(config(kSecond));
  clock.advance(1s);
  drainMainLoop();
  // The one request is the quote loaded before signing out.
  EXPECT_EQ(service.requests().size(), 1u);
  presence->set(true);
  // The target set while signed out is remembered but not asked for. The preview shows
  // unavailable, and only the retry below sends the request, for that second target.
  EXPECT_EQ(state->display(), Display::unavailable);
  clock.advance(1s);
  drainMainLoop();
  EXPECT_EQ(service.requests().size(), 1u);
  state->retry();
  answered(*state);
  EXPECT_EQ(state->display(), Display::quote);
  EXPECT_EQ(asked().back(), "+4930999999");
}

TEST_F(CallQuotePreviewControllerTest, OnlyAnotherTargetOrWalletRevisionAsksAgain) {
  auto state = preview(config(kFirst, 3));
  answered(*state);
  struct Case {
    const char* name;
    CallQuotePreviewConfig next;
    bool asks;
  };
  CallQuotePreviewConfig wide = config(kFirst, 3);
  wide.compact = false;
  // The cases run in order on one controller, and each is compared with the configuration left by
  // the one before it. Reordering them changes which ones ask: the last is quiet only because the
  // second target with revision 4 is already in place.
  const std::vector<Case> cases{
      {"the same target and revision", config(kFirst, 3), false},
      {"another layout", wide, false},
      {"a new wallet revision", config(kFirst, 4), true},
      {"another target", config(kSecond, 4), true},
      {"an equal target made anew", config(CallQuoteTarget("+4930999999", "+15550100"), 4), false},
  };
  for (const Case& c : cases) {
    const std::size_t before = service.requests().size();
    state->configure(c.next);
    // Loading begins inside configure, before the debounce has passed, so it shows at once whether
    // a request was scheduled.
    EXPECT_EQ(state->loading(), c.asks) << c.name;
    answered(*state);
    EXPECT_EQ(service.requests().size(), before + (c.asks ? 1 : 0)) << c.name;
    EXPECT_EQ(state->display(), Display::quote) << c.name;
  }
  // No target shows nothing and asks nothing.
  state->configure(config(std::nullopt, 4));
  EXPECT_EQ(state->display(), Display::empty);
  clock.advance(1s);
  drainMainLoop();
  // Three requests are the first load plus the two cases that ask. Clearing the target adds none.
  EXPECT_EQ(service.requests().size(), 3u);
}

}  // namespace
}  // namespace velmora::testing
