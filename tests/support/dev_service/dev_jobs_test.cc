// The demo account's job creation through the real REST client, on the fake service: the run's first
// request is created but its answer is lost, the request id then finds it, the same request id never makes
// a second job, and a created job heads the jobs list.
#include "tests/support/dev_service/dev_jobs.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "clientcore/features/jobs/api/jobs_requests.h"
#include "engine/http/http_error.h"
#include "tests/clientcore/core/api/api_test_fixture.h"
#include "tests/support/dev_service/dev_account.h"

namespace velmora {
namespace {

using nlohmann::json;
using testing::DevAccount;
using testing::runUntilDone;

constexpr const char* kPassword = "correct horse battery";
constexpr const char* kRequestId = "0190a0b2-7c3d-7e4f-8a5b-6c7d8e9f0a1b";

class DevJobsTest : public testing::ApiClientTest {
 protected:
  DevJobsTest() {
    runUntilDone(wired.container.read(authServiceProvider)->signIn("demo@velmora.test", kPassword));
  }

  DevAccount account{service, {.password = kPassword}};
};

TEST_F(DevJobsTest, TheFirstAnswerIsLostAndTheRequestIdFindsTheOneJob) {
  const json body = {{"request_id", kRequestId},
                     {"job_type", "single"},
                     {"targets", {{{"phone", "+14155550100"}, {"name", "Trattoria"}}}},
                     {"mission", {{"objective", "Book a table"}, {"tone", "friendly"}}}};
  EXPECT_THROW(runUntilDone(jobs::createJob(api, body)), engine::http::HttpError);
  const jobs::JobCreationReply found = runUntilDone(jobs::getJobRequest(api, kRequestId));
  ASSERT_TRUE(found.jobId.has_value());
  EXPECT_EQ(found.requestId, kRequestId);
  const jobs::JobCreationReply again = runUntilDone(jobs::createJob(api, body));
  EXPECT_EQ(again.jobId, found.jobId) << "one job per request id";

  const std::vector<jobs::JobSummary> list = runUntilDone(jobs::listJobSummaries(api));
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list[0].jobId, found.jobId);
  EXPECT_EQ(list[0].objective, "Book a table");

  EXPECT_THROW(runUntilDone(jobs::getJobRequest(api, "0190a0b2-7c3d-7e4f-8a5b-000000000000")),
               engine::http::HttpError);
}

}  // namespace
}  // namespace velmora
