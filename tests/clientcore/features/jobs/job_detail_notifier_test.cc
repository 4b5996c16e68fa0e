// The job detail's notifier against the fake service: one first load however often the page starts it, a
// delete the service refuses to keep the task's history told from other refusals, the notifier gone with
// the last page that watched it, and an action's list refresh that still goes out when the page went while
// the action was on its way.

#include "clientcore/features/jobs/state/job_detail_notifier.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/async/alive_token.h"
#include "engine/async/spawn.h"
#include "tests/clientcore/core/api/api_test_fixture.h"
#include "tests/support/run_until_done.h"

namespace velmora::jobs {
namespace {

using nlohmann::json;
using testing::FakeReply;
using testing::RecordedRequest;
using testing::runMainLoopUntil;
using testing::runUntilDone;

// The service's handlers read the fixture's fields when a request arrives, so a test can change
// `refusal` between two deletes and see the next answer change. Loads give back the id taken from
// the path and count themselves; deletes are refused with 409. Tests hold a subscription from
// `watch()` while they use `detail()`, since the notifier lives as long as something listens.
class JobDetailNotifierTest : public testing::ApiClientTest {
 protected:
  JobDetailNotifierTest() {
    signIn();
    service.onGet("/api/v1/me/jobs/:id", [this](const RecordedRequest& request, FakeReply& reply) {
      // Counted where the request arrives, so `loads` tells how many loads reached the service,
      // not how often `start()` was called.
      ++loads;
      reply.json({{"job_id", request.params.at("id")}, {"status", "completed"}});
    });
    service.onDelete("/api/v1/me/jobs/:id",
                     [this](const RecordedRequest&, FakeReply& reply) { reply.json(refusal, 409); });
  }

  // Read anew on each use instead of kept in a variable: once the last listener has gone, the same
  // provider gives a different notifier, and an old reference would dangle.
  JobDetailNotifier& detail() { return wired.container.read(jobDetailProvider("J-1").notifier()); }
  // Stands for an open page. The callback does nothing, as the subscription matters for its
  // lifetime alone, and dropping it is the page closing.
  engine::Subscription watch() {
    return wired.container.listen(jobDetailProvider("J-1"), [](const auto&, const auto&) {});
  }

  // Compares whole paths as they were sent, such as "/api/v1/me/jobs/J-1/status", not the ":id"
  // patterns the handlers are registered with.
  std::size_t requestsTo(const std::string& method, const std::string& path) const {
    std::size_t count = 0;
    for (const auto& request : service.requests()) count += request.method == method && request.path == path;
    return count;
  }

  int loads = 0;
  json refusal = json::object();
};

TEST_F(JobDetailNotifierTest, APageThatStartsTwiceLoadsOnce) {
  const engine::Subscription page = watch();
  detail().start();
  // The main loop has not run since the first start, so no answer can have arrived: this start
  // meets a load still under way and must join it.
  detail().start();
  ASSERT_TRUE(runMainLoopUntil([&] { return detail().state().job.has_value(); }));
  EXPECT_EQ(detail().state().job->jobId, "J-1");
  EXPECT_FALSE(detail().state().isLoading);
  EXPECT_EQ(loads, 1);
}

TEST_F(JobDetailNotifierTest, ADeleteRefusedToKeepTheHistoryIsToldApart) {
  const engine::Subscription page = watch();
  detail().start();
  ASSERT_TRUE(runMainLoopUntil([&] { return detail().state().job.has_value(); }));
  struct Row {
    const char* name;
    json body;
    bool keptForHistory;
  };
  // The code decides, not the 409 status, which is the same in each row. The number 7 checks that
  // a code that is no string counts as another refusal instead of failing while it is read.
  const Row rows[] = {
      {"the history kept", {{"code", "job_history_retained"}}, true},
      {"another code", {{"code", "job_in_progress"}}, false},
      {"a code of another type", {{"code", 7}}, false},
      {"no code", json::object(), false},
  };
  for (const Row& row : rows) {
    refusal = row.body;
    // Declared inside the loop so that each row begins with no failure; otherwise a delete that
    // wrongly succeeded would pass on the previous row's exception.
    std::exception_ptr failure;
    try {
      runUntilDone(detail().act("delete"));
    } catch (...) {
      // Holds the exception beyond the catch block, so that it can be examined after the
      // notifier's state has settled.
      failure = std::current_exception();
    }
    ASSERT_TRUE(failure) << row.name;
    EXPECT_EQ(deleteRefusedToKeepHistory(failure), row.keptForHistory) << row.name;
    EXPECT_FALSE(detail().state().isActing) << row.name;
    EXPECT_TRUE(detail().state().job) << row.name << ": the job stays as it was";
  }
  // A failure that is no answer from the service has no code to read and must give false, not
  // throw.
  EXPECT_FALSE(deleteRefusedToKeepHistory(std::make_exception_ptr(std::runtime_error("offline"))));
}

TEST_F(JobDetailNotifierTest, TheNotifierGoesWithTheLastPageThatWatchedIt) {
  {
    // The inner block is the page's lifetime: its closing brace drops the one subscription.
    const engine::Subscription page = watch();
    detail().start();
    ASSERT_TRUE(runMainLoopUntil([&] { return detail().state().job.has_value(); }));
  }
  // Lets work the closed page left on the main loop run before the provider is watched again, so
  // the checks below see a fresh notifier.
  testing::drainMainLoop();
  // Asked again, the page's notifier starts from nothing: the last one, its polling and its loads went.
  const engine::Subscription page = watch();
  EXPECT_FALSE(detail().state().job);
  // A new notifier counts as loading even before `start()`. Nobody started this one, which is why
  // the service still has just one load.
  EXPECT_TRUE(detail().state().isLoading);
  EXPECT_EQ(loads, 1);
}

TEST_F(JobDetailNotifierTest, AnActionWhosePageWentWhileItWasOnItsWayStillRefreshesTheLists) {
  // The action's answer comes late, so that the page is gone before it.
  const auto slow = [](const RecordedRequest&, FakeReply& reply) {
    reply.json(json::object()).delay(std::chrono::milliseconds(200));
  };
  service.onPatch("/api/v1/me/jobs/:id/status", slow);
  service.onPost("/api/v1/me/jobs/:id/targets/:position/retry", slow);
  service.onPatch("/api/v1/me/jobs/:id/targets/:position/schedule", slow);
  struct Row {
    const char* name;
    // Takes the notifier as an argument because each row opens its own page and so acts on its own
    // notifier.
    std::function<engine::Task<void>(JobDetailNotifier&)> start;
    const char* method;
    const char* path;
  };
  const Row rows[] = {
      {"pause", [](JobDetailNotifier& n) { return n.act("pause"); }, "PATCH", "/api/v1/me/jobs/J-1/status"},
      {"resume", [](JobDetailNotifier& n) { return n.act("resume"); }, "PATCH", "/api/v1/me/jobs/J-1/status"},
      {"retry", [](JobDetailNotifier& n) { return n.act("retry:0"); }, "POST",
       "/api/v1/me/jobs/J-1/targets/0/retry"},
      {"reschedule",
       [](JobDetailNotifier& n) {
         return n.reschedule(0, RescheduleTargetRequest{.scheduledAt = utils::UtcInstant{}});
       },
       "PATCH", "/api/v1/me/jobs/J-1/targets/0/schedule"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    {
      const engine::Subscription page = watch();
      // Declared after the subscription and so destroyed before it: the page's work is cancelled
      // first, then the notifier loses its last listener.
      engine::AliveToken pageWork;
      detail().start();
      ASSERT_TRUE(runMainLoopUntil([&] { return detail().state().job.has_value(); }));
      // Forgets the requests made while the page loaded, so that those counted below come from the
      // action.
      service.clearRequests();
      engine::spawn(row.start(detail()), pageWork, row.name);
      // The page may close only once the action has reached the service. Leaving earlier would
      // test an action that was never sent; the delayed answer keeps it unfinished when the block
      // ends.
      ASSERT_TRUE(runMainLoopUntil([&] { return requestsTo(row.method, row.path) == 1; }));
    }
    // Nothing of the page is left here, so these two reads can come only from work that outlives
    // both the page's token and its subscription.
    ASSERT_TRUE(runMainLoopUntil([&] {
      return requestsTo("GET", "/api/v1/me/actions") > 0 &&
             requestsTo("GET", "/api/v1/me/actions/categorized") > 0;
    })) << "the activity feed and the category views refresh after the page went";
    EXPECT_EQ(requestsTo(row.method, row.path), 1u);
    // Finishes what this row left on the main loop before the next row opens a page for the same
    // job.
    testing::drainMainLoop();
  }
}

}  // namespace
}  // namespace velmora::jobs
