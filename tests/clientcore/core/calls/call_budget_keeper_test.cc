// The call budget on a fake engine clock: the cutoff from the deadline or the longest duration, moved by
// live events and never by the wall clock, the expiry and the stops that end the call, the events that wait
// for their set-up (a stop is never lost to a full buffer), and the stopped budget a clean-up leaves.
#include "clientcore/core/calls/call_budget_keeper.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/logging/dev_logger.h"
#include "engine/async/fake_clock.h"
#include "tests/support/fake_time.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// The origin of the wall time: deadlines in these tests are offsets from this instant, not from
// the moment a budget is installed.
const utils::UtcInstant kInstall = *utils::parseUtcInstant("2026-03-01T10:00:00Z");

std::string at(std::chrono::seconds offset) { return utils::formatUtcInstant(kInstall + offset); }

json budgetBody(const std::string& callId, std::chrono::seconds deadline, int maxSeconds,
                const std::string& reservation = "res-1") {
  return {{"call_id", callId},
          {"reservation_id", reservation},
          {"reserved_credits", 10},
          {"max_duration_seconds", maxSeconds},
          {"deadline", at(deadline)}};
}

CallBudget budget(const std::string& callId, std::chrono::seconds deadline, int maxSeconds,
                  const std::string& reservation = "res-1") {
  // Dereferenced unchecked, so the body above must stay one that fromJson() accepts.
  return *CallBudget::fromJson(budgetBody(callId, deadline, maxSeconds, reservation));
}

// The reservation is the default one, equal to that of the installed budget. The event type stands
// both in the payload and in its body.
BudgetEventPayload warning(const std::string& callId, std::chrono::seconds deadline, int maxSeconds) {
  json body = budgetBody(callId, deadline, maxSeconds);
  body["budget_event_type"] = "budget_warning";
  return {callId, "budget_warning", body};
}

// A stop carries no deadline, duration or reservation; the call id and the reason suffice for the
// keeper to act on it.
BudgetEventPayload stop(const std::string& callId, const std::string& reason = "low_balance") {
  return {callId,
          "budget_stopped",
          {{"call_id", callId}, {"stop_reason", reason}, {"budget_event_type", "budget_stopped"}}};
}

// The keeper reaches the call only through five callbacks, which read or fill the fields here, so
// a test steers it by setting a field and checks it through the recorded ids. The order of the
// members matters: they are destroyed in reverse, so the subscription goes first, then the keeper,
// and the clock and the lists they use go last.
class CallBudgetKeeperTest : public ::testing::Test {
 protected:
  CallBudgetKeeperTest() {
    setLocalDevLogSink([this](const LocalDevLogEntry& entry) { logLines.emplace_back(entry.line); });
    published = keeper.budgetStream().listen([this](const std::optional<CallBudget>& b) {
      seen.push_back(b ? b->stopReason().value_or("running") : "none");
    });
  }
  // The sink captures `this`, so it has to be removed before the fixture is gone.
  ~CallBudgetKeeperTest() override { setLocalDevLogSink({}); }

  std::chrono::seconds elapsed() const {
    return std::chrono::duration_cast<std::chrono::seconds>(clock.now() - start);
  }
  bool logged(const std::string& text) const {
    for (const std::string& line : logLines) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  velmora::testing::FakeTime clock;
  // Initialised from `clock`, which must therefore be declared above it.
  engine::Clock::TimePoint start = clock.now();
  // The wall clock follows the fake clock, shifted by `wallShift` (a user changing the system time).
  std::chrono::seconds wallShift{0};
  // True stands for a call still being set up, when events may arrive before their budget.
  bool starting = false;
  // The id of the running call; events that name it are applied at once.
  std::optional<std::string> record;
  std::vector<std::string> stopped;
  std::vector<std::string> expired;
  std::vector<std::string> seen;
  std::vector<std::string> logLines;
  // Stopping and expiring are recorded apart, so a test can tell a server's stop from a cutoff
  // that ran out.
  CallBudgetKeeper keeper{{
      .isStartingCall = [this] { return starting; },
      .callRecordId = [this] { return record; },
      .stopCall = [this](const std::string& id) { stopped.push_back(id); },
      .expireCall = [this](const std::string& id) { expired.push_back(id); },
      .utcNow = [this] { return kInstall + elapsed() + wallShift; },
  }};
  engine::Subscription published;
};

TEST_F(CallBudgetKeeperTest, theCutoffComesAtTheEarlierOfDeadlineAndLongestDuration) {
  struct Case {
    const char* name;
    std::chrono::seconds deadline;
    int maxSeconds;
    std::chrono::seconds cutoff;
  };
  // The cutoff is the smaller of the two limits, min(1200, 600) = 600 s, and never less than zero.
  const Case cases[] = {
      {"the longest duration first", 1200s, 600, 600s},
      {"the deadline first", 300s, 600, 300s},
      {"a deadline already past", -5s, 600, 0s},
  };
  for (const Case& c : cases) {
    expired.clear();
    // The clock isn't reset between rows: the second starts at 600 s, so its deadline must be 900
    // s after the origin to leave 300 s.
    const std::chrono::seconds installedAt = elapsed();
    starting = true;
    keeper.beginSetUp();
    keeper.install("call-1", budget("call-1", installedAt + c.deadline, c.maxSeconds));
    // With a deadline already past, install() itself ends the call, before any time goes by.
    if (c.cutoff > 0s) {
      EXPECT_TRUE(keeper.checkpoint()) << c.name;
      clock.advance(c.cutoff - 1s);
      EXPECT_TRUE(expired.empty()) << c.name;
      clock.advance(1s);
    }
    EXPECT_EQ(expired, std::vector<std::string>{"call-1"}) << c.name;
    EXPECT_EQ(keeper.currentBudget()->stopReason(), "budget_expired") << c.name;
    EXPECT_FALSE(keeper.checkpoint()) << c.name << ": the set-up fails on a stopped budget";
    // A clean-up would normally set "connection_closed", but it must not overwrite the reason that
    // ended the call.
    keeper.cleanUp("call-1");
    EXPECT_EQ(keeper.currentBudget()->stopReason(), "budget_expired") << c.name << ": the first reason stays";
  }
}

TEST_F(CallBudgetKeeperTest, eventsMoveTheCutoffWithinTheLongestDurationAndTheWallClockNever) {
  record = "call-1";
  keeper.beginSetUp();
  keeper.install("call-1", budget("call-1", 1200s, 600));
  const engine::Clock::TimePoint installed = clock.now();
  EXPECT_EQ(keeper.cutoffAt(), installed + 600s);

  // From here the wall clock reads about an hour past the install, beyond the 900 s deadline sent
  // next. A keeper that compared the two would expire the call at once.
  wallShift = 3600s;  // the system time jumps an hour ahead
  clock.advance(10s);
  EXPECT_TRUE(expired.empty());
  EXPECT_EQ(keeper.cutoffAt(), installed + 600s);

  // The deadline five minutes earlier moves the cutoff from the longest duration too.
  keeper.acceptEvent(warning("call-1", 900s, 600));
  // The deadline went from 1200 s to 900 s, and the cutoff moves by the same 300 s, from 600 s to
  // 300 s. Taking min(900, 600) again would have left it at 600 s.
  EXPECT_EQ(keeper.cutoffAt(), installed + 300s);
  // A later deadline never widens the budget.
  keeper.acceptEvent(warning("call-1", 3000s, 600));
  EXPECT_EQ(keeper.cutoffAt(), installed + 300s);
  // A shorter longest duration lowers it to the install point plus that duration.
  keeper.acceptEvent(warning("call-1", 900s, 120));
  // Counted from the install and not from the event, so 110 s are left, as 10 s have passed.
  EXPECT_EQ(keeper.cutoffAt(), installed + 120s);
  // An event of another call while this one runs changes nothing.
  keeper.acceptEvent(warning("call-2", 20s, 10));
  EXPECT_EQ(keeper.cutoffAt(), installed + 120s);
  // A malformed budget is logged and dropped.
  keeper.acceptEvent({"call-1", "budget_warning", {{"call_id", "call-1"}, {"reservation_id", "res-1"}}});
  EXPECT_TRUE(logged("Ignored invalid server budget event"));
  EXPECT_EQ(keeper.cutoffAt(), installed + 120s);

  // 10 s + 109 s is one second short of the cutoff at 120 s.
  clock.advance(109s);
  EXPECT_TRUE(expired.empty());
  clock.advance(1s);
  EXPECT_EQ(expired, std::vector<std::string>{"call-1"});
  EXPECT_TRUE(stopped.empty());
}

// No call record exists yet, so events are buffered until install() tells which call they belong
// to. The stop is then applied to the fresh budget and the warning of call-9 is discarded.
TEST_F(CallBudgetKeeperTest, aStopDuringSetUpWaitsForItsBudgetAndEndsTheSetUp) {
  starting = true;
  keeper.beginSetUp();
  keeper.acceptEvent(stop("call-1"));
  keeper.acceptEvent(warning("call-9", 60s, 60));  // another call's: dropped at install
  EXPECT_EQ(keeper.bufferedEvents(), 2u);
  EXPECT_TRUE(stopped.empty());
  keeper.install("call-1", budget("call-1", 1200s, 600));
  EXPECT_EQ(keeper.bufferedEvents(), 0u);
  EXPECT_EQ(keeper.currentBudget()->stopReason(), "low_balance");
  // The buffered stop ends the call through stopCall during install(), and checkpoint() then tells
  // the set-up not to go on.
  EXPECT_EQ(stopped, std::vector<std::string>{"call-1"});
  EXPECT_FALSE(keeper.checkpoint());
  // Past the 600 s the budget would have had, so a timer left running would show up in `expired`.
  clock.advance(700s);
  EXPECT_TRUE(expired.empty()) << "a stopped budget has no cutoff";
  // The budget is published as running before the buffered stop is applied to it, so listeners see
  // both steps.
  EXPECT_EQ(seen, (std::vector<std::string>{"none", "running", "low_balance"}));
}

// The limit falls on warnings only. With the buffer full, one more warning is dropped, while a
// stop takes the place of a buffered warning and the size stays at the maximum.
TEST_F(CallBudgetKeeperTest, aFullBufferKeepsEveryStop) {
  starting = true;
  keeper.beginSetUp();
  for (std::size_t i = 0; i < CallBudgetKeeper::kMaxBufferedEvents; ++i)
    keeper.acceptEvent(warning("call-1", 1000s - std::chrono::seconds(i), 600));
  EXPECT_EQ(keeper.bufferedEvents(), CallBudgetKeeper::kMaxBufferedEvents);
  keeper.acceptEvent(warning("call-1", 100s, 600));
  EXPECT_TRUE(logged("Dropped a budget event past the set-up buffer"));
  keeper.acceptEvent(stop("call-1", "budget_exhausted"));
  EXPECT_TRUE(logged("Dropped a buffered budget warning to keep a budget stop"));
  EXPECT_EQ(keeper.bufferedEvents(), CallBudgetKeeper::kMaxBufferedEvents);
  // The buffered warnings are applied here too, yet the stop still decides the state of the
  // budget.
  keeper.install("call-1", budget("call-1", 1200s, 600));
  EXPECT_EQ(keeper.currentBudget()->stopReason(), "budget_exhausted");
  EXPECT_EQ(stopped, std::vector<std::string>{"call-1"});
}

TEST_F(CallBudgetKeeperTest, aSetUpWithoutABudgetHasNoCutoffAndIgnoresItsEvents) {
  starting = true;
  keeper.beginSetUp();
  keeper.acceptEvent(stop("call-1"));
  // No budget means no limit: the buffered stop is discarded and the call isn't ended.
  keeper.install("call-1", std::nullopt);
  EXPECT_EQ(keeper.currentBudget(), std::nullopt);
  EXPECT_EQ(keeper.cutoffAt(), std::nullopt);
  starting = false;
  record = "call-1";
  keeper.acceptEvent(stop("call-1"));
  EXPECT_TRUE(stopped.empty());
  // The set-up may go on, since only a stopped budget fails the checkpoint.
  EXPECT_TRUE(keeper.checkpoint());
  // With no cutoff, no timer may be left waiting on the clock.
  EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST_F(CallBudgetKeeperTest, aBudgetOfAnotherCallFailsTheSetUp) {
  keeper.beginSetUp();
  try {
    keeper.install("call-1", budget("call-2", 600s, 600));
    // Reached only when install() did not throw; an exception of another type isn't caught here
    // and fails the test as well.
    FAIL() << "installed";
  } catch (const FormatError& error) {
    EXPECT_STREQ(error.what(), "Call budget identity mismatch");
  }
}

// A release without an id counts as one for the current budget. The release of call-2 leaves the
// reason of call-1 unset, but the cutoff is cancelled in all three rows.
TEST_F(CallBudgetKeeperTest, theCleanUpLeavesTheCallsBudgetStopped) {
  struct Case {
    const char* name;
    std::optional<std::string> released;
    std::optional<std::string> reason;
  };
  const Case cases[] = {
      {"the call's budget", "call-1", "connection_closed"},
      {"without a call record", std::nullopt, "connection_closed"},
      {"another call's release", "call-2", std::nullopt},
  };
  for (const Case& c : cases) {
    keeper.beginSetUp();
    keeper.install("call-1", budget("call-1", 600s, 600));
    keeper.cleanUp(c.released);
    EXPECT_EQ(keeper.cutoffAt(), std::nullopt) << c.name;
    EXPECT_EQ(keeper.currentBudget()->stopReason(), c.reason) << c.name;
  }
  // Well past the 600 s of each installed budget, so a surviving timer would have fired.
  clock.advance(1000s);
  EXPECT_TRUE(expired.empty()) << "a clean-up cancels the cutoff at once";
  keeper.dispose();
  const std::size_t before = seen.size();
  // A new set-up after dispose() must reach no listener, so the number of published values stays
  // the same.
  keeper.beginSetUp();
  EXPECT_EQ(seen.size(), before) << "nothing is published after dispose";
}

}  // namespace
}  // namespace velmora
