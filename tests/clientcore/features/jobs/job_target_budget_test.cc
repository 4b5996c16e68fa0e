// A recipient's credit limit against the fake service on a fake clock: the first reading of a call in
// progress, the local countdown, polling every 6 s that never raises the countdown of one execution, budget
// hints (this target's lower it at once; another target's change nothing), a reading again after the stream
// reconnects, a failed check that keeps the held status, a check called off when the app leaves the
// foreground, and nothing at all without a billing wallet.

#include "clientcore/features/jobs/state/job_target_budget.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/events/job_events.h"
#include "clientcore/core/events/stream_events.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/core/views/state/app_lifecycle.h"
#include "engine/async/fake_clock.h"
#include "tests/clientcore/core/api/api_test_fixture.h"
#include "tests/clientcore/core/models/job_budget_readings.h"
#include "tests/support/fake_time.h"
#include "tests/support/run_until_done.h"

namespace velmora::testing {
namespace {

using nlohmann::json;
using std::chrono::seconds;

// Drives a JobTargetBudget against a fake service and a fake clock and reads its public state
// after each step. The fixture signs in, answers the subscriptions and budget endpoints, and
// counts budget requests in readings, so a test can tell a local change from a new request. Tests
// load the account first and build the budget after it. Timers then move with clock.advance, while
// replies arrive only as the main loop runs. The flags wallet, failNext and holdNext are read when
// a request arrives, so they must be set before the request they should shape.
constexpr const char* kBudgetPath = "/api/v1/me/jobs/job-1/targets/target-1/budget";

// Only target, sequence and seconds vary; the job, execution and reservation stay the same.
// hint(3, 10) is the third notice for target-1 with 10 s left.
json hint(int sequence, int remaining, const std::string& target = "target-1") {
  json body = parseJson(R"({"job_id": "job-1", "execution_id": "exec-1", "stage": "warning",
    "budget": {"reservation_id": "0190a0b2-7c3d-7e4f-8a5b-6c7d8e9f0a1b", "reserved_credits": 40,
      "max_duration_seconds": 300, "deadline": "2025-03-01T10:05:00Z"}})");
  body["target_id"] = target;
  body["sequence"] = sequence;
  body["warning_seconds"] = remaining;
  body["remaining_seconds"] = remaining;
  return body;
}

class JobBudgetTest : public ApiClientTest {
 protected:
  void SetUp() override {
    signIn();
    wired.container.read(sessionPresenceProvider)->set(true);
    // The wallet flag is looked up per request, so clearing it works only before loadAccount()
    // fetches the account.
    service.onGet("/api/v1/me/subscriptions", [this](const RecordedRequest&, FakeReply& reply) {
      reply.json(wallet ? json{{"billing_wallet",
                                {{"available_credits", 40}, {"reserved_credits", 0}, {"revision", 3}}}}
                        : json::object());
    });
    service.onGet(kBudgetPath, [this](const RecordedRequest&, FakeReply& reply) {
      // Counted before a reply is chosen, so held and failed requests count as readings too.
      ++readings;
      // One-shot, and tested before failNext: with both set, this request is held and the next one
      // fails.
      if (holdNext) {
        holdNext = false;
        reply.delay(std::chrono::seconds(60)).json(activeJobBudgetReading());
        return;
      }
      if (failNext) {
        failNext = false;
        reply.json({{"code", "unavailable"}}, 503);
        return;
      }
      reply.json(activeJobBudgetReading());
    });
  }
  void loadAccount() {
    // The handle goes into a member so that the listener outlives this function.
    account = wired.container.listen(subscriptionsProvider, [](const auto&, const auto&) {});
    ASSERT_TRUE(runMainLoopUntil([&] { return !wired.container.read(subscriptionsProvider).isLoading(); }));
  }
  void publishHint(const json& body) {
    live::jobEvents.publish(wired.container, live::JobBudget::fromJson(body));
  }

  testing::FakeTime clock;
  engine::Subscription account;
  bool wallet = true;
  bool failNext = false;
  // The next reading is answered only after a minute (of real time): a check that stays in flight.
  bool holdNext = false;
  int readings = 0;
  int changes = 0;
};

TEST_F(JobBudgetTest, ACallInProgressCountsDownPollsAndFollowsHints) {
  loadAccount();
  jobs::JobTargetBudget budget(wired.container, "job-1", "target-1", true, [this] { ++changes; });
  // No time passes, so the first reading lands with its full 300 s left.
  clock.advance(seconds(0));
  ASSERT_TRUE(runMainLoopUntil([&] { return budget.status() && !budget.checking(); }));
  EXPECT_EQ(budget.remaining(), 300);
  EXPECT_EQ(readings, 1);

  clock.advance(seconds(5));
  EXPECT_EQ(budget.remaining(), 295) << "counted down locally";
  EXPECT_EQ(readings, 1);
  clock.advance(seconds(1));
  // The sixth second brings the poll. The service answers from the same helper that gave 300
  // before, yet the local countdown, 300 - 6 = 294, stands.
  ASSERT_TRUE(runMainLoopUntil([&] { return readings == 2 && !budget.checking(); }));
  EXPECT_EQ(budget.remaining(), 294) << "the same execution's reading never raises the countdown";

  // Carries the same sequence as the next hint for target-1, which is still accepted: a hint for
  // another target must not use up the number.
  publishHint(hint(3, 10, "target-2"));
  EXPECT_EQ(budget.remaining(), 294) << "another target's hint";
  EXPECT_FALSE(budget.refreshPending());

  publishHint(hint(3, 10));
  EXPECT_EQ(budget.remaining(), 10) << "lowered at once";
  EXPECT_TRUE(budget.refreshPending());
  clock.advance(jobs::JobTargetBudget::kSpacing);
  ASSERT_TRUE(runMainLoopUntil([&] { return readings == 3 && !budget.checking(); }));
  // At most 10 rather than exactly 10, because the countdown goes on while the spacing passes.
  EXPECT_LE(budget.remaining(), 10);

  publishHint(hint(3, 10));
  EXPECT_FALSE(budget.refreshPending()) << "a hint that is not newer is ignored";
  live::streamEvents.publish(wired.container, live::StreamConfirmed{});
  EXPECT_TRUE(budget.refreshPending()) << "hints may have been lost while the stream was down";
}

TEST_F(JobBudgetTest, AFailedCheckKeepsTheStatusAndSaysSo) {
  loadAccount();
  jobs::JobTargetBudget budget(wired.container, "job-1", "target-1", false, [] {});
  clock.advance(seconds(1));
  drainMainLoop();
  EXPECT_EQ(readings, 0) << "not in progress: no automatic reading";
  budget.check();
  ASSERT_TRUE(runMainLoopUntil([&] { return budget.status() && !budget.checking(); }));
  // Set only once a status is held, so the 503 has something to leave in place.
  failNext = true;
  budget.check();
  ASSERT_TRUE(runMainLoopUntil([&] { return readings == 2 && !budget.checking(); }));
  EXPECT_TRUE(budget.unavailable());
  EXPECT_TRUE(budget.status()) << "kept";
  budget.check();
  ASSERT_TRUE(runMainLoopUntil([&] { return readings == 3 && !budget.checking(); }));
  EXPECT_FALSE(budget.unavailable());
}

TEST_F(JobBudgetTest, ACheckInFlightWhenTheAppLeavesTheForegroundIsCancelledAndChangesNothing) {
  loadAccount();
  jobs::JobTargetBudget budget(wired.container, "job-1", "target-1", false, [] {});
  const std::shared_ptr<AppLifecycle> lifecycle = wired.container.read(appLifecycleProvider);
  holdNext = true;
  budget.check();
  // The count rises when the service gets the request, so there is one in flight to abort when the
  // app is hidden.
  ASSERT_TRUE(runMainLoopUntil([&] { return readings == 1; }));
  EXPECT_TRUE(budget.checking());
  lifecycle->set(AppLifecycleState::hidden);
  EXPECT_FALSE(budget.checking());
  ASSERT_TRUE(runMainLoopUntil([&] { return service.abortedCount() == 1; })) << "its request is called off";
  // Lets anything still queued from the aborted request run before the state is checked.
  drainMainLoop();
  EXPECT_FALSE(budget.status());
  EXPECT_FALSE(budget.unavailable()) << "a check called off is no failure";

  // Back in front, the next check runs on a fresh round and lands.
  lifecycle->set(AppLifecycleState::resumed);
  budget.check();
  ASSERT_TRUE(runMainLoopUntil([&] { return budget.status() && !budget.checking(); }));
  // The held request was the first reading; the fresh one makes two.
  EXPECT_EQ(readings, 2);
  EXPECT_FALSE(budget.unavailable());
}

TEST_F(JobBudgetTest, WithoutABillingWalletNothingIsRead) {
  wallet = false;
  loadAccount();
  jobs::JobTargetBudget budget(wired.container, "job-1", "target-1", true, [] {});
  // Seven seconds cover both the first reading and the 6 s poll; check() and a hint then try the
  // other two ways to start one.
  clock.advance(seconds(7));
  drainMainLoop();
  budget.check();
  publishHint(hint(3, 10));
  drainMainLoop();
  EXPECT_FALSE(budget.allowed());
  EXPECT_EQ(readings, 0);
  EXPECT_FALSE(budget.status());
}

}  // namespace
}  // namespace velmora::testing
