#include "clientcore/core/api/job_budget_api.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "clientcore/core/errors/contract_errors.h"
#include "tests/clientcore/core/api/api_test_fixture.h"
#include "tests/clientcore/core/api/typed_request_test_support.h"
#include "tests/clientcore/core/models/contract_test_support.h"

namespace velmora::testing {
namespace {

namespace http = engine::http;

constexpr const char* kPath = "/api/v1/me/jobs/job-1/targets/target-1/budget";

nlohmann::json reading() {
  return parseJson(R"({"job_id": "job-1", "target_id": "target-1", "execution_id": "exec-1",
    "work_state": "active", "observed_at": "2025-03-01T10:00:00Z",
    "budget": {"reservation_id": "0190a0b2-7c3d-7e4f-8a5b-6c7d8e9f0a1b", "reserved_credits": 40,
      "max_duration_seconds": 300, "deadline": "2025-03-01T10:05:00Z"},
    "accounting": {"reservation_id": "0190a0b2-7c3d-7e4f-8a5b-6c7d8e9f0a1b", "session_id": "job_exec-1",
      "service": "job_call", "state": "active", "wallet_revision": 7, "authorized_credits": 40,
      "reserved_credits": 40, "credits_charged": 0, "released_credits": 0, "customer_charge_final": false,
      "termination_confirmed": false, "price_version": "p1", "deadline": "2025-03-01T10:05:00Z",
      "max_duration_seconds": 300}})");
}

class JobBudgetApiTest : public ApiClientTest {
 protected:
  JobBudgetApiTest() { signIn(); }
  const JobBudgetTarget target = JobBudgetTarget::create("job-1", "target-1");
};

TEST_F(JobBudgetApiTest, readsTheBudgetWithoutACacheAndWithShortTimeOuts) {
  service.onGet(kPath, [](const RecordedRequest&, FakeReply& reply) { reply.json(reading()); });
  const JobBudgetStatus status = runUntilDone(api->getJobBudget(target));
  EXPECT_EQ(status.executionId(), "exec-1");
  EXPECT_EQ(status.serverRemainingSeconds(), 300);
  ASSERT_EQ(service.requests().size(), 1u);
  EXPECT_EQ(service.requests()[0].headers.get("Cache-Control"), "no-cache");
  EXPECT_EQ(service.requests()[0].headers.get("Authorization"), "Bearer access-1");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].url(), apiUrl("/me/jobs/job-1/targets/target-1/budget"));
  EXPECT_EQ(sent[0].sendTimeout, std::chrono::milliseconds(5000));
  EXPECT_EQ(sent[0].receiveTimeout, std::chrono::milliseconds(5000));
}

TEST_F(JobBudgetApiTest, takesOnlyAReadingOfTheTargetAskedFor) {
  expectOutcomes(service, kPath,
                 {{"no content", 204, "", "Missing job budget evidence"},
                  {"a null body", 200, "null", "Missing job budget evidence"},
                  {"an empty body", 200, "", "Missing job budget evidence"},
                  {"accepted but not done", 202, reading().dump(), "Missing job budget evidence"},
                  {"created", 201, reading().dump(), "Missing job budget evidence"},
                  {"another target", 200, edited(reading(), "target_id", "target-2").dump(),
                   "Unverified job execution status"},
                  {"a list", 200, "[]", "Unverified job execution status"},
                  {"text", 200, "\"budget\"", "Unverified job execution status"}},
                 [&] { return api->getJobBudget(target); });
}

TEST_F(JobBudgetApiTest, passesHttpErrorsOn) {
  service.onGet(kPath, [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"error", "down"}}, 503);
  });
  EXPECT_EQ(httpErrorKindOf(api->getJobBudget(target)), http::HttpErrorKind::badResponse);
}

TEST_F(JobBudgetApiTest, givesUpAfterFiveSecondsWithoutAnAnswer) {
  service.onGet(kPath, [](const RecordedRequest&, FakeReply& reply) {
    reply.json(reading()).delay(std::chrono::seconds(60));
  });
  expectGivesUpAfter(std::chrono::seconds(5), service, JobBudgetApi(api->httpClient()).status(target));
}

TEST_F(JobBudgetApiTest, stopsWhenTheCallerCancels) {
  service.onGet(kPath, [](const RecordedRequest&, FakeReply& reply) {
    reply.json(reading()).delay(std::chrono::seconds(30));
  });
  engine::CancelToken cancel;
  expectCancelledByItsToken(service, cancel, api->getJobBudget(target, cancel));
}

TEST_F(JobBudgetApiTest, theRequestRunsAfterItsWrapperIsGone) {
  service.onGet(kPath, [](const RecordedRequest&, FakeReply& reply) { reply.json(reading()); });
  auto gone = callOnAGoneWrapper(JobBudgetApi(api->httpClient()),
                                 [&](JobBudgetApi& wrapper) { return wrapper.status(target); });
  EXPECT_EQ(runUntilDone(std::move(gone.task)), JobBudgetStatus::fromJson(reading(), target));
}

}  // namespace
}  // namespace velmora::testing
