/*
 * Runs fetchIncomingCallBudget through a signed-in client against the fake service and checks both
 * what leaves the client and which answers become a budget. The offer bodies start from one good
 * offer and change a single field where they can, so a failing row points at one rule. An offer
 * has to match the call asked for before its budget counts, and an unusable call id is refused
 * before anything is sent. A handler has to be registered before the fetch that it answers is run.
 */
#include "clientcore/core/api/incoming_call_budget.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "clientcore/core/errors/contract_errors.h"
#include "tests/clientcore/core/api/api_test_fixture.h"
#include "tests/clientcore/core/api/typed_request_test_support.h"
#include "tests/clientcore/core/models/contract_test_support.h"

namespace velmora::testing {
namespace {

// The `:id` part matches whatever id the client sends, so this one route serves both `call:7` and
// the id of 256 characters.
constexpr const char* kPath = "/api/v1/me/webrtc/calls/:id/offer";

nlohmann::json offer() {
  return parseJson(R"({"call_id": "call:7", "sdp_type": "offer", "sdp": "v=0", "reservation_id": "res-1",
    "reserved_credits": 5, "max_duration_seconds": 120, "deadline": "2025-03-01T10:02:00Z"})");
}

class IncomingCallBudgetTest : public ApiClientTest {
 protected:
  IncomingCallBudgetTest() { signIn(); }
};

TEST_F(IncomingCallBudgetTest, readsTheBudgetOfTheRingingCall) {
  service.onGet(kPath, [](const RecordedRequest&, FakeReply& reply) { reply.json(offer()); });
  const std::optional<CallBudget> budget = runUntilDone(fetchIncomingCallBudget(api->httpClient(), "call:7"));
  ASSERT_TRUE(budget);
  EXPECT_EQ(budget->callId(), "call:7");
  EXPECT_EQ(budget->maxDurationSeconds(), 120);
  // Asserted, not expected: sent[0] below would read past the end if nothing had been sent.
  ASSERT_EQ(sent.size(), 1u);
  // The colon of the id is percent-encoded, so `call:7` travels as `call%3A7`.
  EXPECT_EQ(sent[0].url(), apiUrl("/me/webrtc/calls/call%3A7/offer"));
  EXPECT_EQ(sent[0].sendTimeout, std::chrono::milliseconds(3000));
  EXPECT_EQ(sent[0].receiveTimeout, std::chrono::milliseconds(3000));
  EXPECT_EQ(service.requests()[0].headers.get("Cache-Control"), "no-cache");

  // The identity matches here but the budget fields are missing: that is an empty result, not an
  // error.
  service.onGet(kPath, [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"call_id", "call:7"}, {"sdp_type", "offer"}});
  });
  EXPECT_EQ(runUntilDone(fetchIncomingCallBudget(api->httpClient(), "call:7")), std::nullopt);
}

TEST_F(IncomingCallBudgetTest, refusesAnOfferOfAnotherCall) {
  struct Case {
    const char* name;
    std::string body;
    std::string error;
  };
  // The first five rows fail on identity, whatever the shape of the body. The last one passes it
  // and fails on its zero credits, hence the other message.
  const Case cases[] = {
      {"another call", edited(offer(), "call_id", "call:8").dump(), "Incoming offer identity mismatch"},
      {"no call id", edited(offer(), "call_id", kRemoved).dump(), "Incoming offer identity mismatch"},
      {"an answer", edited(offer(), "sdp_type", "answer").dump(), "Incoming offer identity mismatch"},
      {"a list", "[]", "Incoming offer identity mismatch"},
      {"no body", "", "Incoming offer identity mismatch"},
      {"an invalid budget", edited(offer(), "reserved_credits", 0).dump(), "Invalid server call budget"},
  };
  for (const Case& c : cases) {
    service.onGet(kPath,
                  [&](const RecordedRequest&, FakeReply& reply) { reply.body(c.body, "application/json"); });
    EXPECT_EQ(
        formatErrorOf([&] { (void)runUntilDone(fetchIncomingCallBudget(api->httpClient(), "call:7")); }),
        c.error)
        << c.name;
  }
}

TEST_F(IncomingCallBudgetTest, refusesACallIdBeforeAnyRequest) {
  // 257 characters is one more than the longest id accepted below; the last id holds a UTF-8
  // letter outside ASCII.
  for (const std::string& id : {std::string(257, 'c'), std::string("call 7"), std::string(""),
                                std::string("call/7"), std::string("call?7"), std::string("c\xc3\xa9")}) {
    EXPECT_EQ(formatErrorOf([&] { (void)runUntilDone(fetchIncomingCallBudget(api->httpClient(), id)); }),
              "Invalid incoming call identity")
        << id;
  }
  // Has to come before the accepted fetch below, which does reach the service.
  EXPECT_TRUE(service.requests().empty());
  service.onGet(kPath, [](const RecordedRequest&, FakeReply& reply) {
    // The answer repeats the long id, or the identity check would refuse it.
    reply.json(edited(offer(), "call_id", std::string(256, 'c')));
  });
  EXPECT_TRUE(runUntilDone(fetchIncomingCallBudget(api->httpClient(), std::string(256, 'c'))));
}

TEST_F(IncomingCallBudgetTest, givesUpAfterThreeSecondsWithoutAnAnswer) {
  service.onGet(kPath, [](const RecordedRequest&, FakeReply& reply) {
    reply.json(offer()).delay(std::chrono::seconds(60));
  });
  expectGivesUpAfter(std::chrono::seconds(3), service, fetchIncomingCallBudget(api->httpClient(), "call:7"));
}

}  // namespace
}  // namespace velmora::testing
