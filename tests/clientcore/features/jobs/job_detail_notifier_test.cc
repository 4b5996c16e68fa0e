// The job detail's notifier against the fake service: one first load however often the page starts it, a
// delete the service refuses to keep the task's history told from other refusals, and the notifier gone with
// the last page that watched it.

#include "clientcore/features/jobs/state/job_detail_notifier.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "tests/clientcore/core/api/api_test_fixture.h"
#include "tests/support/run_until_done.h"

namespace velmora::jobs {
namespace {

using nlohmann::json;
using testing::FakeReply;
using testing::RecordedRequest;
using testing::runMainLoopUntil;
using testing::runUntilDone;

class JobDetailNotifierTest : public testing::ApiClientTest {
 protected:
  JobDetailNotifierTest() {
    signIn();
    service.onGet("/api/v1/me/jobs/:id", [this](const RecordedRequest& request, FakeReply& reply) {
      ++loads;
      reply.json({{"job_id", request.params.at("id")}, {"status", "completed"}});
    });
    service.onDelete("/api/v1/me/jobs/:id",
                     [this](const RecordedRequest&, FakeReply& reply) { reply.json(refusal, 409); });
  }

  JobDetailNotifier& detail() { return wired.container.read(jobDetailProvider("J-1").notifier()); }
  engine::Subscription watch() {
    return wired.container.listen(jobDetailProvider("J-1"), [](const auto&, const auto&) {});
  }

  int loads = 0;
  json refusal = json::object();
};

TEST_F(JobDetailNotifierTest, APageThatStartsTwiceLoadsOnce) {
  const engine::Subscription page = watch();
  detail().start();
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
  const Row rows[] = {
      {"the history kept", {{"code", "job_history_retained"}}, true},
      {"another code", {{"code", "job_in_progress"}}, false},
      {"a code of another type", {{"code", 7}}, false},
      {"no code", json::object(), false},
  };
  for (const Row& row : rows) {
    refusal = row.body;
    std::exception_ptr failure;
    try {
      runUntilDone(detail().act("delete"));
    } catch (...) {
      failure = std::current_exception();
    }
    ASSERT_TRUE(failure) << row.name;
    EXPECT_EQ(deleteRefusedToKeepHistory(failure), row.keptForHistory) << row.name;
    EXPECT_FALSE(detail().state().isActing) << row.name;
    EXPECT_TRUE(detail().state().job) << row.name << ": the job stays as it was";
  }
  EXPECT_FALSE(deleteRefusedToKeepHistory(std::make_exception_ptr(std::runtime_error("offline"))));
}

TEST_F(JobDetailNotifierTest, TheNotifierGoesWithTheLastPageThatWatchedIt) {
  {
    const engine::Subscription page = watch();
    detail().start();
    ASSERT_TRUE(runMainLoopUntil([&] { return detail().state().job.has_value(); }));
  }
  testing::drainMainLoop();
  // Asked again, the page's notifier starts from nothing: the last one, its polling and its loads went.
  const engine::Subscription page = watch();
  EXPECT_FALSE(detail().state().job);
  EXPECT_TRUE(detail().state().isLoading);
  EXPECT_EQ(loads, 1);
}

}  // namespace
}  // namespace velmora::jobs
