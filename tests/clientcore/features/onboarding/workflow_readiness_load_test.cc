// The readiness provider against the fake service: the account checks, the freshness against the service's
// own clock (a desktop clock minutes off still passes), the number-order journal's seam, and the refresh a
// minute after each load while it is watched.
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/core/providers/workflow_readiness_provider.h"
#include "engine/async/fake_clock.h"
#include "engine/async/settle.h"
#include "tests/clientcore/core/auth/auth_test_container.h"
#include "tests/support/fake_time.h"

namespace velmora::onboarding {
namespace {

using nlohmann::json;
using testing::FakeReply;
using testing::RecordedRequest;
using testing::runMainLoopUntil;
using testing::runUntilDone;

// The real clock, which the served answers and Date headers are built from. The container reads
// the same clock with localOffset added, so the two sides differ by exactly that offset.
utils::UtcInstant wallNow() { return detail::systemWallClock(); }

// A complete answer that loads without error. The broken cases start from it and spoil one field
// each, so the error they get can be traced to that field.
json answerCheckedAt(utils::UtcInstant at, std::string user = "user-1") {
  return {{"user_id", std::move(user)},
          {"checked_at", utils::formatUtcInstant(at)},
          {"available_credits", 3},
          {"reserved_credits", 0},
          {"did_capacity", 0},
          {"numbers", json::array()},
          {"service_availability", {{"recording", true}}},
          {"service_eligibility", {{"recording", {{"eligible", true}}}}}};
}

std::string httpDate(utils::UtcInstant at) {
  // Whole seconds are all an HTTP date can hold, so a fraction in the instant is lost. The cast is
  // there because to_time_t takes the system clock's own duration.
  const std::time_t seconds = std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(at));
  std::tm parts{};
  // Breaks the time down in UTC, as the literal GMT in the format requires. The epoch comes out as
  // "Thu, 01 Jan 1970 00:00:00 GMT", 29 characters and a terminator, which fits the 40 bytes.
  gmtime_r(&seconds, &parts);
  char text[40];
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &parts);
  return text;
}

class ReadinessLoad : public ::testing::Test {
 protected:
  ReadinessLoad() {
    // Stores an access token before any load, so the requests go out as a signed-in account.
    runUntilDone(wired.keyring->write(std::string(AuthTokens::kAccessTokenKey), "access-1"));
  }

  // Serves the readiness with `body`, the service's clock at `serviceNow`.
  void serve(std::function<json()> body, std::optional<utils::UtcInstant> serviceNow = std::nullopt) {
    // The body is a function called at each request, so its checked_at is as new as the request.
    // The Date is fixed when serve is called and stays the same for every request that handler
    // answers.
    service.onGet("/api/v1/me/workflows/readiness",
                  [body = std::move(body), serviceNow](const RecordedRequest&, FakeReply& reply) {
                    reply.json(body());
                    if (serviceNow) reply.header("Date", httpDate(*serviceNow));
                  });
  }

  // The error text of one load, "" when it loads.
  std::string loadError() {
    // settle turns a thrown error into an outcome that can be read as a value. A finished load
    // stays in the provider, so callers invalidate it before they ask for another one.
    auto outcome = runUntilDone(engine::settle(wired.container.future(workflowReadinessProvider)));
    return outcome.failed() ? engine::describeException(outcome.error()) : "";
  }

  std::size_t readinessRequests() const {
    std::size_t count = 0;
    for (const RecordedRequest& request : service.requests()) {
      if (request.path == "/api/v1/me/workflows/readiness") ++count;
    }
    return count;
  }

  // The order of these members matters. The container is built from the service's address, and its
  // overrides reach localOffset, journal and journalFails through this. Members are built in the
  // order declared and destroyed in reverse, so all of these exist before the container and
  // outlast it.
  testing::FakeService service;
  // Added at each reading of the clock, so a test can shift the container's time between loads
  // without building a new container.
  std::chrono::seconds localOffset{0};
  // Holds an answer, or nullopt when the journal gives none. The journal test finds both nullopt
  // and true again in the snapshot's pendingNumberOrder.
  std::optional<bool> journal = false;
  bool journalFails = false;
  testing::AuthTestContainer wired{
      service,
      {engine::overrideWithValue(
           apiClientSettingsProvider,
           std::make_shared<const ApiClientSettings>(ApiClientSettings{service.baseUrl() + "/api/v1"})),
       engine::overrideWithValue(readinessWallClockProvider,
                                 WallClock([this] { return wallNow() + localOffset; })),
       engine::overrideWithValue(
           pendingNumberOrderReaderProvider,
           PendingNumberOrderReader([this](std::string) -> engine::Task<std::optional<bool>> {
             // The co_return makes this lambda a coroutine, so the exception is kept in the task
             // and surfaces where the provider awaits it, as it would from a reader that fails
             // while it works.
             if (journalFails) throw std::runtime_error("journal locked");
             co_return journal;
           }))}};
};

TEST_F(ReadinessLoad, PassesWithALocalClockMinutesOffTheServices) {
  // Seven minutes behind, level, and five minutes ahead. Both shifts exceed the two minutes an
  // answer may be off, so measuring its age by the local clock would fail the first and the last.
  for (const std::chrono::seconds offset :
       {std::chrono::seconds(-420), std::chrono::seconds(0), std::chrono::seconds(300)}) {
    localOffset = offset;
    serve([] { return answerCheckedAt(wallNow()); }, wallNow());
    EXPECT_EQ(loadError(), "") << offset.count();
    wired.container.invalidate(workflowReadinessProvider);
  }
}

TEST_F(ReadinessLoad, AnswersOffTheServicesOwnClockAreStaleAndBrokenOnesUnconfirmed) {
  // The error is a part of the expected message, or empty where the load must succeed.
  struct Case {
    const char* name;
    std::function<json()> body;
    std::string error;
  };
  // If 5 s pass between serving and the request, the answer 150 s before is 145 s old by the Date
  // header, the one 150 s after is 155 s ahead, and the one 110 s before is 105 s old. Only the
  // last stays within 120 s.
  const std::vector<Case> cases = {
      // The answer is made when the request comes, the Date header when the case is served: a busy machine
      // puts seconds between the two, so the stale cases stand well past the two minutes.
      {"150 s before the service's clock",
       [] { return answerCheckedAt(wallNow() - std::chrono::seconds(150)); }, "Stale workflow readiness"},
      {"150 s after it", [] { return answerCheckedAt(wallNow() + std::chrono::seconds(150)); },
       "Stale workflow readiness"},
      {"110 s before it", [] { return answerCheckedAt(wallNow() - std::chrono::seconds(110)); }, ""},
      {"no account",
       [] {
         json a = answerCheckedAt(wallNow());
         a.erase("user_id");
         return a;
       },
       "Unconfirmed account"},
      {"checked_at a number",
       [] {
         json a = answerCheckedAt(wallNow());
         a["checked_at"] = 5;
         return a;
       },
       "$.checked_at: expected a string"},
      {"a number of the wrong type",
       [] {
         json a = answerCheckedAt(wallNow());
         // Gives numbers one entry, an object whose phone is the integer 1 where text is expected.
         a["numbers"] = json::array({{{"phone", 1}}});
         return a;
       },
       "Unconfirmed workflow number"},
      {"not an object", [] { return json::array(); }, "The answer is not a JSON object"},
  };
  // Puts the local clock ten minutes ahead. By that clock the answer 110 s before would be 710 s
  // old and refused, so its success shows that the service's clock decides.
  localOffset = std::chrono::seconds(600);
  for (const Case& c : cases) {
    serve(c.body, wallNow());
    const std::string error = loadError();
    EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    // An empty text is found in any string, so the check above would accept any error here. A case
    // that must succeed needs this comparison as well.
    if (c.error.empty()) {
      EXPECT_EQ(error, "") << c.name;
    }
    wired.container.invalidate(workflowReadinessProvider);
  }
}

TEST_F(ReadinessLoad, TheJournalSeamAndTheProfilesAccountDecide) {
  // Freshness plays no part in this test: the local offset is zero and each answer is checked at
  // the moment of its request.
  serve([] { return answerCheckedAt(wallNow()); });
  journal = std::nullopt;
  auto loaded = runUntilDone(wired.container.future(workflowReadinessProvider));
  EXPECT_EQ(loaded.pendingNumberOrder(), std::nullopt);
  wired.container.invalidate(workflowReadinessProvider);
  journal = true;
  EXPECT_EQ(runUntilDone(wired.container.future(workflowReadinessProvider)).pendingNumberOrder(), true);
  wired.container.invalidate(workflowReadinessProvider);
  journalFails = true;
  // A journal that throws fails the whole load, while one that answers nullopt lets it through.
  EXPECT_NE(loadError().find("journal locked"), std::string::npos);
  // Both the flag and the failed load are cleared, so the account check below cannot meet the
  // journal's error instead of its own.
  journalFails = false;
  wired.container.invalidate(workflowReadinessProvider);

  // Once the profile has loaded, a snapshot of another account is refused.
  service.onGet("/api/v1/me/profile", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"user_id", "user-2"}});
  });
  wired.container.invalidate(profileProvider);
  // Keeps the profile loaded while the readiness is asked for. The answer still says user-1, so
  // once the profile has come in as user-2 the two disagree.
  auto listening = wired.container.listen(
      profileProvider, [](const auto&, const auto&) {}, true);
  EXPECT_EQ(runUntilDone(wired.container.future(profileProvider)).userId, "user-2");
  EXPECT_NE(loadError().find("Workflow account changed"), std::string::npos);
}

TEST_F(ReadinessLoad, AWatchedSnapshotRefreshesAMinuteAfterEachLoad) {
  // Made before the provider is watched, so the refresh timer is set on this clock and moves only
  // when the test advances it.
  velmora::testing::FakeTime clock;
  serve([] { return answerCheckedAt(wallNow()); });
  auto watching = wired.container.listen(
      workflowReadinessProvider, [](const auto&, const auto&) {}, true);
  EXPECT_TRUE(runMainLoopUntil([&] { return readinessRequests() == 1; }));
  // Waits for the load to finish and not just for its request, because the minute runs from there.
  EXPECT_TRUE(runMainLoopUntil([&] { return wired.container.read(workflowReadinessProvider).hasValue(); }));
  // One second short of the minute. The loop is drained before counting, so a refresh that fired
  // early would have reached the service by then.
  clock.advance(std::chrono::seconds(59));
  testing::drainMainLoop();
  EXPECT_EQ(readinessRequests(), 1u);
  clock.advance(std::chrono::seconds(1));
  EXPECT_TRUE(runMainLoopUntil([&] { return readinessRequests() == 2; }));
  // With nobody watching, the snapshot and its timer go.
  EXPECT_TRUE(runMainLoopUntil([&] { return wired.container.read(workflowReadinessProvider).hasValue(); }));
  // Dropping the subscription leaves the provider unwatched. The 120 s that follow would hold two
  // more refreshes, so a count still at 2 shows that the timer went too.
  watching = {};
  clock.advance(std::chrono::seconds(120));
  testing::drainMainLoop();
  EXPECT_EQ(readinessRequests(), 2u);
}

// One failed check must not end the schedule: the next check goes out after the back-off, and once the
// service answers again the snapshot is fresh and back on its minute.
TEST_F(ReadinessLoad, AFailedCheckKeepsTheScheduleWithBackOff) {
  velmora::testing::FakeTime clock;
  // The handler reads this by reference at each request, so the test takes the service down and
  // brings it back without serving the path again.
  bool down = false;
  service.onGet("/api/v1/me/workflows/readiness", [&down](const RecordedRequest&, FakeReply& reply) {
    if (down)
      reply.json({{"error", "unavailable"}}, 503);
    else
      reply.json(answerCheckedAt(wallNow()));
  });
  auto watching = wired.container.listen(
      workflowReadinessProvider, [](const auto&, const auto&) {}, true);
  EXPECT_TRUE(runMainLoopUntil([&] { return wired.container.read(workflowReadinessProvider).hasValue(); }));
  down = true;
  // Two failures in a row: the second waits longer than the first.
  for (const int failures : {1, 2}) {
    const std::size_t before = readinessRequests();
    // The first check is due a regular minute after the good load. The second is due after the
    // wait for one failure, taken at 1.0, the long end of its spread.
    clock.advance(failures == 1 ? kReadinessRefresh : readinessRetryDelay(1, 1.0));
    EXPECT_TRUE(runMainLoopUntil([&] { return readinessRequests() == before + 1; }));
    // This check's own failure, not the one before it still shown while the check is on its way.
    EXPECT_TRUE(runMainLoopUntil([&] {
      const auto now = wired.container.read(workflowReadinessProvider);
      return now.hasError() && !now.isLoading();
    }));
    EXPECT_TRUE(wired.container.read(workflowReadinessProvider).hasValue()) << "the snapshot is kept";
  }
  down = false;
  const std::size_t before = readinessRequests();
  // Enough time after one failure, but two have happened by now. The service is already up, so a
  // check sent too early would show in the count.
  clock.advance(readinessRetryDelay(1, 1.0));
  testing::drainMainLoop();
  EXPECT_EQ(readinessRequests(), before) << "the second failure backs off further";
  // Adds only the remainder, so the time since the second failure comes to the full wait for two
  // failures.
  clock.advance(readinessRetryDelay(2, 1.0) - readinessRetryDelay(1, 1.0));
  EXPECT_TRUE(runMainLoopUntil([&] { return readinessRequests() > before; }));
  EXPECT_TRUE(runMainLoopUntil([&] {
    const auto now = wired.container.read(workflowReadinessProvider);
    return now.hasValue() && !now.hasError() && !now.isLoading();
  }));
  // Back on the minute.
  const std::size_t recovered = readinessRequests();
  // The good answer has ended the run of failures, so the next check is due after the regular
  // interval and not after a third, longer wait.
  clock.advance(kReadinessRefresh);
  EXPECT_TRUE(runMainLoopUntil([&] { return readinessRequests() > recovered; }));
}

TEST(ReadinessRetry, WaitsGrowToTheirCap) {
  using std::chrono::seconds;
  // The second argument places the wait within its spread, and 0.5 is the middle. There one
  // failure waits 60 s and two wait 120 s, while eight in a row have reached the cap.
  EXPECT_EQ(readinessRetryDelay(1, 0.5), seconds(60));
  EXPECT_EQ(readinessRetryDelay(2, 0.5), seconds(120));
  EXPECT_EQ(readinessRetryDelay(8, 0.5), kReadinessMaxRetryDelay);
  // The ends of the spread lie within a fifth of the middle: 60 s less 12 is 48 s, and 60 s plus
  // 12 is 72 s.
  EXPECT_GE(readinessRetryDelay(1, 0.0), seconds(48));
  EXPECT_LE(readinessRetryDelay(1, 1.0), seconds(72));
}

}  // namespace
}  // namespace velmora::onboarding
