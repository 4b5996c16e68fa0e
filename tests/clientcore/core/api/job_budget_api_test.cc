/*
 * Reads a job target's budget through ApiClient and through JobBudgetApi directly, against the
 * fake service. The tests follow one request from its headers and time limits, over the answers
 * that count as evidence, to the ways it can end early: an HTTP error, a time-out or a cancel.
 * Only a 200 with a reading of the very target asked for becomes a status; other successful
 * answers fail with one of two contract errors. The fixture signs in first, so requests carry the
 * access token.
 */
#include "clientcore/core/api/job_budget_api.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "clientcore/core/errors/contract_errors.h"
#include "tests/clientcore/core/api/api_test_fixture.h"
#include "tests/clientcore/core/api/typed_request_test_support.h"
#include "tests/clientcore/core/models/contract_test_support.h"
#include "tests/clientcore/core/models/job_budget_readings.h"

namespace velmora::testing {
namespace {

namespace http = engine::http;

constexpr const char* kPath = "/api/v1/me/jobs/job-1/targets/target-1/budget";

class JobBudgetApiTest : public ApiClientTest {
 protected:
  JobBudgetApiTest() { signIn(); }
  // Shared by the tests; its two ids are the ones in kPath and the ones a reading has to name.
  const JobBudgetTarget target = JobBudgetTarget::create("job-1", "target-1");
};

TEST_F(JobBudgetApiTest, readsTheBudgetWithoutACacheAndWithShortTimeOuts) {
  service.onGet(kPath,
                [](const RecordedRequest&, FakeReply& reply) { reply.json(activeJobBudgetReading()); });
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
  // The rows for 201 and 202 carry a complete reading and still fail, because the status is judged
  // before the body. Null and empty bodies count as missing too. Whatever else comes with 200 is
  // read, and fails as unverified when it is no object or names `target-2`.
  expectOutcomes(
      service, kPath,
      {{"no content", 204, "", "Missing job budget evidence"},
       {"a null body", 200, "null", "Missing job budget evidence"},
       {"an empty body", 200, "", "Missing job budget evidence"},
       {"accepted but not done", 202, activeJobBudgetReading().dump(), "Missing job budget evidence"},
       {"created", 201, activeJobBudgetReading().dump(), "Missing job budget evidence"},
       {"another target", 200, edited(activeJobBudgetReading(), "target_id", "target-2").dump(),
        "Unverified job execution status"},
       {"a list", 200, "[]", "Unverified job execution status"},
       {"text", 200, "\"budget\"", "Unverified job execution status"}},
      [&] { return api->getJobBudget(target); });
}

TEST_F(JobBudgetApiTest, passesHttpErrorsOn) {
  service.onGet(kPath, [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"error", "down"}}, 503);
  });
  // A 503 stays an HTTP error and isn't turned into one of the contract errors above.
  EXPECT_EQ(httpErrorKindOf(api->getJobBudget(target)), http::HttpErrorKind::badResponse);
}

TEST_F(JobBudgetApiTest, givesUpAfterFiveSecondsWithoutAnAnswer) {
  service.onGet(kPath, [](const RecordedRequest&, FakeReply& reply) {
    // The answer would come after 60 s, so an end at 5 s can only be the client's own limit.
    reply.json(activeJobBudgetReading()).delay(std::chrono::seconds(60));
  });
  expectGivesUpAfter(std::chrono::seconds(5), service, JobBudgetApi(api->httpClient()).status(target));
}

TEST_F(JobBudgetApiTest, stopsWhenTheCallerCancels) {
  service.onGet(kPath, [](const RecordedRequest&, FakeReply& reply) {
    reply.json(activeJobBudgetReading()).delay(std::chrono::seconds(30));
  });
  engine::CancelToken cancel;
  // The request and the helper share one token, so cancelling it reaches this very request.
  expectCancelledByItsToken(service, cancel, api->getJobBudget(target, cancel));
}

TEST_F(JobBudgetApiTest, theRequestRunsAfterItsWrapperIsGone) {
  service.onGet(kPath,
                [](const RecordedRequest&, FakeReply& reply) { reply.json(activeJobBudgetReading()); });
  // The wrapper is destroyed before its task runs, so the task must own all it needs and may not
  // refer back to the wrapper.
  auto gone = callOnAGoneWrapper(JobBudgetApi(api->httpClient()),
                                 [&](JobBudgetApi& wrapper) { return wrapper.status(target); });
  EXPECT_EQ(runUntilDone(std::move(gone.task)), JobBudgetStatus::fromJson(activeJobBudgetReading(), target));
}

}  // namespace
}  // namespace velmora::testing
