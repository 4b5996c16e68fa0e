// A job request that a crash interrupts creates exactly one job. A child process journals the request,
// counts the attempt and crashes either before anything left it or after the service took the request but
// before the answer came back; this process then plays the restarted client: it reads the request back
// from the same journal file, restores the submission from it and submits it again, as the wizard's retry
// does, against the same fake service, which counts the jobs it created.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "clientcore/core/storage/sqlite_record_storage.h"
#include "clientcore/features/jobs/api/jobs_requests.h"
#include "clientcore/features/jobs/state/job_creation_submission.h"
#include "tests/clientcore/core/api/api_test_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/run_until_done.h"
#include "tests/support/test_environment.h"

// A child process under the sanitizers on a busy machine is slow to start; each wait ends as soon as what it
// waits for happens.
constexpr std::chrono::seconds kChildWait{120};

namespace velmora::testing {
namespace {

using nlohmann::json;

constexpr const char* kRequestId = "0190a0b2-7c3d-7e4f-8a5b-6c7d8e9f0a1b";
constexpr const char* kUser = "user_1";
constexpr const char* kJournalFile = "job_submissions_v1.db";
// How long the service holds its answer while the child waits; the test kills the child long before.
constexpr std::chrono::minutes kHeldAnswer{10};

enum class Crash { beforeSend, afterSend };

struct CrashCase {
  const char* name;
  Crash crash;
  std::vector<std::string> requests;  // every request the service takes from both processes, in order
};

void PrintTo(const CrashCase& c, std::ostream* out) { *out << c.name; }

const CrashCase kCrashCases[] = {
    {"beforeSend", Crash::beforeSend, {"GET", "POST"}},
    {"afterSend", Crash::afterSend, {"POST", "GET"}},
};

class JobSubmissionRestartTest : public ApiClientTest, public ::testing::WithParamInterface<CrashCase> {
 protected:
  JobSubmissionRestartTest() {
    signIn();
    service.onPost("/api/v1/me/jobs", [this](const RecordedRequest& request, FakeReply& reply) {
      const std::string key = request.headers.get("Idempotency-Key").value_or("");
      // The service's own idempotency: a key it has seen never makes a second job.
      if (created.insert(key).second) ++jobsCreated;
      reply.json(answer(key));
      if (holding) reply.delay(kHeldAnswer);
    });
    service.onGet("/api/v1/me/jobs/requests/:id", [this](const RecordedRequest& request, FakeReply& reply) {
      const std::string id = request.params.at("id");
      if (created.count(id)) {
        reply.json(answer(id));
      } else {
        reply.json({{"code", "job_request_not_found"}}, 404);
      }
    });
  }

  static json answer(const std::string& requestId) {
    return {{"job_id", "job_1"}, {"request_id", requestId}, {"status", "queued"}, {"total_targets", 1}};
  }

  static json body() {
    return {{"request_id", kRequestId},
            {"mission", {{"objective", "Ask about opening hours"}}},
            {"targets", {{{"name", "Bäckerei"}, {"phone", "+4930123456"}}}}};
  }

  void crashChild() {
    const char* point = GetParam().crash == Crash::afterSend ? "after-send" : "before-send";
    ChildProcess child(JOB_SUBMISSION_CHILD,
                       {dir, kJournalFile, kUser, kRequestId, apiUrl(""), body().dump(), point});
    if (GetParam().crash == Crash::afterSend) {
      ASSERT_TRUE(runMainLoopUntil([&] { return posts() == 1 || child.ended(); }, kChildWait));
      ASSERT_EQ(posts(), 1u) << "the child ended first: " << child.exitText();
      child.kill();
      EXPECT_TRUE(runMainLoopUntil([&] { return service.abortedCount() == 1; }, kChildWait))
          << "the answer was read";
    } else {
      ASSERT_TRUE(runMainLoopUntil([&] { return child.ended(); }, kChildWait));
      EXPECT_EQ(service.requests().size(), 0u);
    }
    EXPECT_TRUE(child.crashed()) << child.exitText();
    holding = false;
  }

  std::size_t posts() const {
    return std::count_if(service.requests().begin(), service.requests().end(),
                         [](const RecordedRequest& r) { return r.method == "POST"; });
  }
  std::vector<std::string> methods() const {
    std::vector<std::string> out;
    for (const RecordedRequest& r : service.requests()) out.push_back(r.method);
    return out;
  }

  std::string dir = makeTempDir("job-restart");
  std::set<std::string> created;
  int jobsCreated = 0;
  bool holding = true;
};

std::string caseName(const ::testing::TestParamInfo<CrashCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(CrashPoints, JobSubmissionRestartTest, ::testing::ValuesIn(kCrashCases), caseName);

TEST_P(JobSubmissionRestartTest, TheJobIsCreatedOnceAcrossACrash) {
  crashChild();
  if (HasFatalFailure()) return;

  auto store = std::make_shared<jobs::JobSubmissionStore>(
      std::make_shared<SQLiteRecordStorage>(kJournalFile, SQLiteRecordStorage::Options{.directory = dir}));
  const std::optional<jobs::PendingJobSubmission> journaled = runUntilDone(store->read(kUser));
  ASSERT_TRUE(journaled.has_value());
  EXPECT_EQ(journaled->requestId(), kRequestId);
  EXPECT_EQ(journaled->body(), body());
  EXPECT_EQ(journaled->attempts(), 1) << "the attempt is on record before the send";

  const auto user = []() -> engine::Task<std::optional<std::string>> { co_return std::string(kUser); };
  auto restored = jobs::JobCreationSubmission::restore(*journaled, store, user);
  const jobs::JobCreationSubmission::Lookup lookup = [client = api](std::string id) {
    return jobs::getJobRequest(client, std::move(id));
  };
  const jobs::JobCreationSubmission::Send send = [client = api](json request) {
    return jobs::createJob(client, std::move(request));
  };
  const jobs::JobCreationReply reply = runUntilDone(restored->submit(journaled->body(), lookup, send));

  EXPECT_EQ(reply.jobId, "job_1");
  EXPECT_EQ(jobsCreated, 1);
  EXPECT_EQ(posts(), 1u) << "the request was sent twice or never";
  EXPECT_EQ(methods(), GetParam().requests);
  for (const RecordedRequest& r : service.requests()) {
    EXPECT_EQ(r.headers.get("Idempotency-Key"), kRequestId) << r.method << " " << r.path;
    EXPECT_EQ(r.headers.get("X-Velmora-Job-Id-Mode"), "server") << r.method << " " << r.path;
  }
  for (const RecordedRequest& r : service.requests()) {
    if (r.method == "POST") {
      EXPECT_EQ(json::parse(r.body), body());
    }
  }
  EXPECT_FALSE(runUntilDone(store->read(kUser)).has_value()) << "resolved, so the entry is gone";
}

}  // namespace
}  // namespace velmora::testing
