// The demo account's job creation through the real REST client, on the fake service: the run's first
// request is created but its answer is lost, the request id then finds it, the same request id never makes
// a second job, and a created job heads the jobs list.
#include "tests/support/dev_service/dev_jobs.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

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
  EXPECT_THROW(runUntilDone(api->createJob(body)), engine::http::HttpError);
  const json found = runUntilDone(api->getJobRequest(kRequestId));
  ASSERT_TRUE(found.contains("job_id"));
  EXPECT_EQ(found["request_id"], kRequestId);
  const json again = runUntilDone(api->createJob(body));
  EXPECT_EQ(again["job_id"], found["job_id"]) << "one job per request id";

  const json list = runUntilDone(api->listJobSummaries(std::nullopt));
  ASSERT_FALSE(list["jobs"].empty());
  EXPECT_EQ(list["jobs"][0]["job_id"], found["job_id"]);
  EXPECT_EQ(list["jobs"][0]["objective"], "Book a table");

  EXPECT_THROW(runUntilDone(api->getJobRequest("0190a0b2-7c3d-7e4f-8a5b-000000000000")),
               engine::http::HttpError);
}

}  // namespace
}  // namespace velmora
