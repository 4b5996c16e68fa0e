/*
 * Asks ApiClient, and in two tests ReceptionistResultApi itself, for the result of one
 * receptionist call on the fake service. Each test registers a handler on the same route, requests
 * the fixture's target and runs the task to its end. The status has to agree with the body: 202
 * goes with a pending result, 200 with a completed one. The last three tests delay the answer or
 * destroy the wrapper to see how the request ends.
 */
#include "clientcore/core/api/receptionist_result_api.h"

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

// The :id segment takes the target's request id, so preview("req.1") arrives at
// /api/v1/me/receptionist/previews/req.1/result.
constexpr const char* kPath = "/api/v1/me/receptionist/previews/:id/result";

nlohmann::json pending() {
  return parseJson(
      R"({"call_id": "call_1", "preview_request_id": "req.1", "revision": 1, "state": "pending"})");
}

// Keeps the call and request ids of pending() and raises the revision from 1 to 2, so that it can
// follow the pending result in accept().
nlohmann::json completed() {
  return parseJson(
      R"({"call_id": "call_1", "preview_request_id": "req.1", "revision": 2, "state": "completed",
    "result": {"agent_id": "agent-1", "service": "receptionist_preview",
      "original_authorization": {"reservation_id": "res-1", "authorized_credits": 12,
        "initial_max_duration_seconds": 600, "original_deadline": "2025-03-01T10:10:00Z"},
      "answered": true, "human_answered": false, "termination_confirmed": true,
      "reconciliation_required": false, "billing_pending_as_recorded": false, "capture_incomplete": false,
      "outcome_incomplete": false,
      "outcome": {"title": "Table booked", "summary": "Booked a table for two.",
        "confirmed_outcome": "appointment_booked", "processing_incomplete": false}}})");
}

class ReceptionistResultApiTest : public ApiClientTest {
 protected:
  ReceptionistResultApiTest() { signIn(); }
  const ReceptionistResultTarget target = ReceptionistResultTarget::preview("req.1");
};

TEST_F(ReceptionistResultApiTest, readsPendingAndSavedResults) {
  service.onGet(kPath, [](const RecordedRequest&, FakeReply& reply) { reply.json(pending(), 202); });
  const ReceptionistCallResult first = runUntilDone(api->getReceptionistCallResult(target));
  EXPECT_TRUE(first.pending());
  service.onGet(kPath, [](const RecordedRequest&, FakeReply& reply) { reply.json(completed(), 200); });
  const ReceptionistCallResult second = runUntilDone(api->getReceptionistCallResult(target));
  EXPECT_EQ(first.accept(second), second);

  // A pending answer ends its own read: two calls make exactly two requests, with no polling in
  // between.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].url(), apiUrl("/me/receptionist/previews/req.1/result"));
  EXPECT_EQ(sent[0].sendTimeout, std::chrono::milliseconds(5000));
  EXPECT_EQ(sent[0].receiveTimeout, std::chrono::milliseconds(5000));
  EXPECT_EQ(service.requests()[0].headers.get("Cache-Control"), "no-cache");
}

TEST_F(ReceptionistResultApiTest, takesOnlyAnswersThatFitTheirStatus) {
  // An empty body and a JSON null share one message. The next two rows swap the statuses of two
  // valid bodies, and the req.2 row changes nothing but the id, so each fails for that single
  // reason.
  expectOutcomes(
      service, kPath,
      {{"no content", 200, "", "Missing original call result"},
       {"a null body", 202, "null", "Missing original call result"},
       {"a pending result with 200", 200, pending().dump(), "Invalid original receptionist result"},
       {"a saved result with 202", 202, completed().dump(), "Invalid original receptionist result"},
       {"another request", 200, edited(completed(), "preview_request_id", "req.2").dump(),
        "Invalid original receptionist result"},
       {"text", 200, "\"done\"", "Invalid original receptionist result"}},
      [&] { return api->getReceptionistCallResult(target); });
}

TEST_F(ReceptionistResultApiTest, refusesEveryOtherStatus) {
  // The body is a valid completed result, so the status alone causes the refusal; 201 and 204 show
  // that not every 2xx is accepted.
  for (const int status : {201, 204, 404, 500}) {
    service.onGet(kPath, [&](const RecordedRequest&, FakeReply& reply) { reply.json(completed(), status); });
    EXPECT_EQ(httpErrorKindOf(api->getReceptionistCallResult(target)), http::HttpErrorKind::badResponse)
        << status;
  }
}

TEST_F(ReceptionistResultApiTest, givesUpAfterFiveSecondsWithoutAnAnswer) {
  service.onGet(kPath, [](const RecordedRequest&, FakeReply& reply) {
    reply.json(completed()).delay(std::chrono::seconds(60));
  });
  // The helper runs on a fake clock: the request must still be open at 4999 ms and fail at 5000
  // ms, long before the 60 s answer.
  expectGivesUpAfter(std::chrono::seconds(5), service, ReceptionistResultApi(api->httpClient()).read(target));
}

TEST_F(ReceptionistResultApiTest, stopsWhenTheCallerCancels) {
  service.onGet(kPath, [](const RecordedRequest&, FakeReply& reply) {
    reply.json(completed()).delay(std::chrono::seconds(30));
  });
  engine::CancelToken cancel;
  // The request and the helper must share this token, because the helper cancels it once the
  // request has reached the service.
  expectCancelledByItsToken(service, cancel, api->getReceptionistCallResult(target, cancel));
}

TEST_F(ReceptionistResultApiTest, theRequestRunsAfterItsWrapperIsGone) {
  service.onGet(kPath, [](const RecordedRequest&, FakeReply& reply) { reply.json(pending(), 202); });
  auto gone = callOnAGoneWrapper(ReceptionistResultApi(api->httpClient()),
                                 [&](ReceptionistResultApi& wrapper) { return wrapper.read(target); });
  EXPECT_TRUE(runUntilDone(std::move(gone.task)).pending());
}

}  // namespace
}  // namespace velmora::testing
