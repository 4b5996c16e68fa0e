// The receptionist's reading of a billing hold against the fake service: the request's options, the answers
// it refuses, its time-out and cancellation, and that it holds what it needs once started.

#include "clientcore/features/receptionist/api/billing_reservation_request.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "clientcore/core/errors/contract_errors.h"
#include "tests/clientcore/core/api/api_test_fixture.h"
#include "tests/clientcore/core/api/typed_request_test_support.h"
#include "tests/clientcore/core/models/contract_test_support.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

// Runs the request for one billing hold through the signed-in client and compares what comes back
// with what the same JSON parses to. A test first registers the service's answer on kPath, then
// builds the task and runs it to its end. The answers start from activeCall(), whose ids, service
// and authorized credits agree with the fixture's target, and the refusal cases bend that answer
// or replace it. The time-out and cancellation tests delay the answer well past the limit instead.
constexpr const char* kId = "0190a3c4-5b6d-7e8f-9a0b-1c2d3e4f5a6b";
const std::string kPath = std::string("/api/v1/me/billing/reservations/") + kId;

// The accounts balance: 60 reserved + 40 charged + 0 released = 100 authorized, the figure the
// target also carries. A change to one of these numbers alone makes the answer inconsistent.
nlohmann::json activeCall() {
  return parseJson(R"({"reservation_id":"0190a3c4-5b6d-7e8f-9a0b-1c2d3e4f5a6b","session_id":"call_1",
      "service":"pstn_outbound","state":"active","wallet_revision":7,"authorized_credits":100,"reserved_credits":60,
      "credits_charged":40,"released_credits":0,"customer_charge_final":false,"termination_confirmed":false,
      "price_version":"pv-2025-01","deadline":"2025-01-01T10:05:00Z"})");
}

class BillingReservationRequestTest : public ApiClientTest {
 protected:
  // Signing in comes before any request, since the first test expects the session's bearer token
  // in the headers.
  BillingReservationRequestTest() { signIn(); }
  const BillingReservationTarget target{kId, "call_1", 100, "pstn_outbound"};
};

TEST_F(BillingReservationRequestTest, readsTheVerifiedStatusWithoutCacheWithinFiveSeconds) {
  service.onGet(kPath, [](const RecordedRequest&, FakeReply& reply) { reply.json(activeCall()); });
  const BillingReservationStatus status = runUntilDone(receptionist::getBillingReservation(api, target));
  // The expected status is parsed from the same JSON against the same target, so this checks the
  // way through the client, not the parsing.
  EXPECT_EQ(status, BillingReservationStatus::fromJson(activeCall(), target));

  ASSERT_EQ(service.requests().size(), 1u);
  EXPECT_EQ(service.requests()[0].method, "GET");
  EXPECT_EQ(service.requests()[0].headers.get("Cache-Control"), "no-cache");
  EXPECT_EQ(service.requests()[0].headers.get("Authorization"), "Bearer access-1");
  // The time limits are not part of what the service receives, so they are read from the client's
  // own record of what it sent.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].url(), service.baseUrl() + kPath);
  EXPECT_EQ(sent[0].sendTimeout, 5000ms);
  EXPECT_EQ(sent[0].receiveTimeout, 5000ms);
}

TEST_F(BillingReservationRequestTest, refusesAnswersWithoutAVerifiedStatus) {
  struct Case {
    const char* name;
    std::function<void(FakeReply&)> answer;
    std::string message;  // of the FormatError; "type" for JsonTypeError, "http <status>" for HttpError
  };
  const std::vector<Case> cases{
      {"no content", [](FakeReply& reply) { reply.status(204); }, "Missing verified billing status"},
      {"an empty body", [](FakeReply& reply) { reply.status(200); }, "Missing verified billing status"},
      {"a JSON null", [](FakeReply& reply) { reply.body("null", "application/json"); },
       "Missing verified billing status"},
      {"created instead of ok", [](FakeReply& reply) { reply.json(activeCall(), 201); },
       "Missing verified billing status"},
      {"a text body", [](FakeReply& reply) { reply.body("reserved", "text/plain"); }, "type"},
      {"an array body", [](FakeReply& reply) { reply.json(nlohmann::json::array({activeCall()})); }, "type"},
      {"another reservation",
       [](FakeReply& reply) {
         // Still a well-formed id: just the last digit differs from the target's, b against c.
         reply.json(withChanges(activeCall(), {{"reservation_id", "0190a3c4-5b6d-7e8f-9a0b-1c2d3e4f5a6c"}}));
       },
       "Unverified billing status"},
      {"accounts that do not add up",
       [](FakeReply& reply) {
         // 50 + 40 + 0 = 90, against 100 authorized.
         reply.json(withChanges(activeCall(), {{"reserved_credits", 50}}));
       },
       "Inconsistent billing accounting"},
      {"not found",
       [](FakeReply& reply) {
         reply.json({{"code", "not_found"}}, 404);
       },
       "http 404"},
      {"a service failure",
       [](FakeReply& reply) {
         reply.json({{"error", "down"}}, 503);
       },
       "http 503"},
  };
  for (const Case& c : cases) {
    service.onGet(kPath, [&](const RecordedRequest&, FakeReply& reply) { c.answer(reply); });
    // An answer taken by mistake yields "accepted", which is no case's message, so it fails under
    // the case's name.
    EXPECT_EQ(outcomeOf(receptionist::getBillingReservation(api, target),
                        [](const BillingReservationStatus&) { return std::string("accepted"); }),
              c.message)
        << c.name;
  }
}

TEST_F(BillingReservationRequestTest, givesUpAfterFiveSecondsWithoutAnAnswer) {
  service.onGet(kPath, [](const RecordedRequest&, FakeReply& reply) { reply.delay(60s).json(activeCall()); });
  expectGivesUpAfter(5s, service, receptionist::getBillingReservation(api, target));
}

TEST_F(BillingReservationRequestTest, theCallersTokenCancelsTheRequest) {
  service.onGet(kPath, [](const RecordedRequest&, FakeReply& reply) { reply.delay(60s).json(activeCall()); });
  // The same token goes to the helper, which needs it to cancel, and into the request.
  engine::CancelToken cancel;
  expectCancelledByItsToken(service, cancel, receptionist::getBillingReservation(api, target, cancel));
}

// The caller's handle of the client and its target may both be gone before the request runs.
TEST_F(BillingReservationRequestTest, theRequestRunsAfterItsCallerLetGoOfItsArguments) {
  service.onGet(kPath, [](const RecordedRequest&, FakeReply& reply) { reply.json(activeCall()); });
  // The lambda is called on the spot, so handle and copy are gone when it returns, while the task
  // has yet to be run. A request that kept references to its parameters would read dead objects
  // here.
  engine::Task<BillingReservationStatus> task = [this] {
    std::shared_ptr<ApiClient> handle = api;
    BillingReservationTarget copy = target;
    return receptionist::getBillingReservation(std::move(handle), std::move(copy));
  }();
  EXPECT_EQ(runUntilDone(std::move(task)), BillingReservationStatus::fromJson(activeCall(), target));
}

}  // namespace
}  // namespace velmora::testing
