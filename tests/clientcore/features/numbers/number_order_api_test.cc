// The number order protocol against the fake service: what the status and place requests send, which
// answers settle an order, which refusals are definitive, and that an order whose fate is unknown is never
// taken for settled.

#include "clientcore/features/numbers/api/number_order_api.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/features/numbers/records/number_order_rejected.h"
#include "engine/async/fake_clock.h"
#include "engine/async/spawn.h"
#include "tests/clientcore/core/api/api_test_fixture.h"
#include "tests/clientcore/core/api/journaled_protocol.h"
#include "tests/clientcore/core/models/protocol_test_support.h"
#include "tests/support/fake_time.h"

namespace velmora::testing {
namespace {

using namespace numbers;
using namespace std::chrono_literals;
using nlohmann::json;

// The order's id is also its idempotency key: the same text stands in the status path, in the
// echoed Idempotency-Key header and in the result's request_id.
constexpr const char* kRequestId = "0190a0b2-7c3d-7e4f-8a5b-6c7d8e9f0a1b";
constexpr const char* kStatusRoute = "/api/v1/me/numbers/orders/0190a0b2-7c3d-7e4f-8a5b-6c7d8e9f0a1b";
constexpr const char* kOrderRoute = "/api/v1/me/numbers/order";
// The outcome when the protocol header is absent, different or given twice. It is checked before
// the key, the body and the HTTP status are judged.
constexpr const char* kNoContract = "Server number-order contract is unavailable";
// The outcome when the protocol header fits but the echoed key is absent, different or repeated,
// or when a successful status answer is no JSON object.
constexpr const char* kMissing = "Missing original number-order result";

// A result that belongs to order(): request id and phone number match it. Cases that need a
// stranger's result change one of these fields.
json result(const std::string& status, const std::string& code = "") {
  return {{"request_id", kRequestId},
          {"phone_number", "+4930123456"},
          {"purchase_id", "0190a0b2-7c3d-7e4f-9a5b-6c7d8e9f0a1c"},
          {"status", status},
          {"code", code},
          {"start_before", "2025-03-01T10:00:00Z"},
          {"replayed", false}};
}

// How the service answers one request of the protocol.
struct Answer {
  // The defaults make an answer that keeps the contract, so a case names only the part it breaks.
  int status = 200;
  json body = json::object();
  bool protocol = true;
  // Without a value the answer echoes no key, which differs from echoing a wrong one, though both
  // must be refused.
  std::optional<std::string> key = kRequestId;
  std::string protocolValue = "prepaid-v1";
  // Headers sent in addition to the ones above. Naming a contract header here again is how a case
  // sends it twice.
  std::vector<std::pair<std::string, std::string>> more{};
};

// Hands the answer to the handler shared by the journaled protocols, adding the header name that
// is particular to number orders.
FakeService::Handler answering(Answer answer) {
  return answeringJournaled({answer.status, std::move(answer.body), answer.protocol, std::move(answer.key),
                             "X-Number-Order-Protocol", std::move(answer.protocolValue),
                             std::move(answer.more)});
}

// The one answer that says the service does not know the order: a 404 with this code, under the
// protocol and the echoed key. submit() places an order only after it, so the tests of placing
// serve it on the status route.
const Answer kNotFound{.status = 404, .body = {{"code", "number_order_not_found"}}};

class NumberOrderApiTest : public ApiClientTest {
 protected:
  NumberOrderApiTest() { signIn(); }

  // The protocol over the client's HTTP client, as the numbers feature's requests use it.
  NumberOrderApi& orders() { return orders_; }

  // Fixed values make two calls give equal requests, which the refusal test relies on when it
  // compares them. Without an argument the order belongs to the fake service; another base URL
  // makes it one journaled for a different environment.
  NumberOrderRequest order(std::string baseUrl = {}) const {
    return NumberOrderRequest::create(baseUrl.empty() ? apiUrl("") : baseUrl, "user_1", kRequestId,
                                      "+4930123456", 1700000000000);
  }

  // How submit() ended: the outcome of outcomeOf(), "rejected <code>" for a definitive refusal, or the
  // result's status.
  std::string submitOutcome() {
    std::string status;
    std::string rejected;
    const std::string outcome = outcomeOf([&] {
      try {
        // Runs the whole of submit(): the status question first and, if the order is unknown, the
        // placing.
        status = runUntilDone(orders().submit(order())).status();
      } catch (const NumberOrderRejected& refusal) {
        // Caught inside the function given to outcomeOf(), so a definitive refusal is told apart
        // from the failures that leave the order open.
        rejected = "rejected " + refusal.code();
      }
    });
    // The refusal has to be looked at first. Since it was caught, `outcome` is empty, and `status`
    // was never set, so the line below would return an empty text.
    if (!rejected.empty()) return rejected;
    return outcome.empty() ? status : outcome;
  }

  void expectProtocolRequest(const engine::http::HttpRequest& request) {
    expectJournaledRequest(request, kRequestId, "X-Number-Order-Protocol", "prepaid-v1");
  }

 private:
  NumberOrderApi orders_{api->httpClient()};
};

TEST_F(NumberOrderApiTest, asksForTheOrderUnderItsIdAndProtocol) {
  service.onGet(kStatusRoute, answering({.status = 200, .body = result("pending", "order_preparing")}));
  const std::optional<NumberOrderResult> known = runUntilDone(orders().status(order()));
  ASSERT_TRUE(known.has_value());
  EXPECT_EQ(known->status(), "pending");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "GET");
  // The plus of the phone number must travel as %2B, because a bare plus in a query is commonly
  // read as a space.
  EXPECT_EQ(sent[0].url(), apiUrl("/me/numbers/orders/") + kRequestId + "?phone_number=%2B4930123456");
  expectProtocolRequest(sent[0]);
  EXPECT_EQ(service.requests().at(0).headers.get("Authorization"), "Bearer access-1");
}

TEST_F(NumberOrderApiTest, takesOnlyAStatusAnswerThatNamesTheOrder) {
  struct Case {
    const char* name;
    Answer answer;
    std::string outcome;  // "" for a result, "none" for no order
  };
  // The cases show the order of the checks: protocol, then key, then the result itself. A 404
  // without the protocol header therefore gives kNoContract and not "none"; otherwise a stray 404
  // would count as an unknown order and lead to placing it. A 202 fits a placed order but not a
  // status question, even with a pending result.
  const std::vector<Case> cases{
      {"a verified result", {.body = result("acquired")}, ""},
      {"no protocol header", {.body = result("acquired"), .protocol = false}, kNoContract},
      {"another protocol", {.body = result("acquired"), .protocolValue = "prepaid-v2"}, kNoContract},
      {"no echoed key", {.body = result("acquired"), .key = std::nullopt}, kMissing},
      {"another echoed key",
       {.body = result("acquired"), .key = "0190a0b2-7c3d-7e4f-8a5b-6c7d8e9f0a1c"},
       kMissing},
      {"a list", {.body = json::array()}, kMissing},
      // A contract header given twice is no answer, in either order and even with one value twice.
      {"the protocol, then another",
       {.body = result("acquired"), .more = {{"X-Number-Order-Protocol", "prepaid-v2"}}},
       kNoContract},
      {"another protocol, then the protocol",
       {.body = result("acquired"),
        .protocolValue = "prepaid-v2",
        .more = {{"X-Number-Order-Protocol", "prepaid-v1"}}},
       kNoContract},
      {"the protocol twice",
       {.body = result("acquired"), .more = {{"X-Number-Order-Protocol", "prepaid-v1"}}},
       kNoContract},
      {"the key, then another",
       {.body = result("acquired"), .more = {{"Idempotency-Key", "0190a0b2-7c3d-7e4f-8a5b-6c7d8e9f0a1c"}}},
       kMissing},
      {"another key, then the key",
       {.body = result("acquired"),
        .key = "0190a0b2-7c3d-7e4f-8a5b-6c7d8e9f0a1c",
        .more = {{"Idempotency-Key", kRequestId}}},
       kMissing},
      {"the key twice", {.body = result("acquired"), .more = {{"Idempotency-Key", kRequestId}}}, kMissing},
      {"a result of another order",
       {.body = with(result("acquired"), "phone_number", R"("+4930123457")")},
       "Unverified original number-order result"},
      {"accepted instead of done",
       {.status = 202, .body = result("pending", "order_preparing")},
       "Invalid order status"},
      {"not found", kNotFound, "none"},
      {"not found without the protocol",
       {.status = 404, .body = kNotFound.body, .protocol = false},
       kNoContract},
      {"not found with another code", {.status = 404, .body = {{"code", "not_found"}}}, "http 404"},
      {"a server failure", {.status = 500, .body = {{"error", "down"}}}, "http 500"},
  };
  for (const Case& c : cases) {
    service.onGet(kStatusRoute, answering(c.answer));
    std::optional<NumberOrderResult> known;
    std::string outcome = outcomeOf([&] { known = runUntilDone(orders().status(order())); });
    // An unknown order is a normal return without a value, not an exception, so it needs a word of
    // its own to differ from a verified result.
    if (outcome.empty() && !known) outcome = "none";
    EXPECT_EQ(outcome, c.outcome) << c.name;
  }
}

TEST_F(NumberOrderApiTest, followsNoRedirect) {
  service.onGet(kStatusRoute, [this](const RecordedRequest&, FakeReply& reply) {
    reply.redirect(307, service.baseUrl() + "/elsewhere");
  });
  // The redirect comes back as a plain failure, and the count of one shows that the other address
  // was not asked.
  EXPECT_EQ(outcomeOf([&] { (void)runUntilDone(orders().status(order())); }), "http 307");
  EXPECT_EQ(service.requests().size(), 1u);
}

TEST_F(NumberOrderApiTest, neverSendsAnOrderJournaledForAnotherEnvironment) {
  EXPECT_EQ(
      outcomeOf([&] { (void)runUntilDone(orders().submit(order("https://other.velmora.test/api/v1"))); }),
      "Original API environment changed");
  // The base URLs have to match as written: a trailing slash on the service's own address is
  // enough to count as another environment.
  EXPECT_EQ(outcomeOf([&] { (void)runUntilDone(orders().status(order(service.baseUrl() + "/api/v1/"))); }),
            "Original API environment changed");
  // Both refusals come before anything is sent, for the status question as well as for the
  // placing.
  EXPECT_TRUE(service.requests().empty());
}

TEST_F(NumberOrderApiTest, anOrderTheServiceKnowsIsNeverPlacedAgain) {
  service.onGet(kStatusRoute, answering({.body = result("failed", "provider_failed")}));
  // This answer is bait: if submit() went on to place the order, the outcome would be "acquired".
  // A known order ends with its recorded result, even a failed one.
  service.onPost(kOrderRoute, answering({.body = result("acquired")}));
  EXPECT_EQ(submitOutcome(), "failed");
  ASSERT_EQ(service.requests().size(), 1u);
  EXPECT_EQ(service.requests()[0].method, "GET");
}

TEST_F(NumberOrderApiTest, placesAnUnknownOrderUnderTheSameKey) {
  service.onGet(kStatusRoute, answering(kNotFound));
  service.onPost(kOrderRoute, answering({.status = 202, .body = result("pending", "order_preparing")}));
  EXPECT_EQ(submitOutcome(), "pending");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].method, "POST");
  EXPECT_EQ(sent[1].url(), apiUrl("/me/numbers/order"));
  expectProtocolRequest(sent[1]);
  // The body holds the number alone; the id goes in the headers checked above. Both requests carry
  // the same key, which ties the placing to the order just asked about.
  EXPECT_EQ(service.requests().at(1).json(), json({{"phone_number", "+4930123456"}}));
}

TEST_F(NumberOrderApiTest, theAcknowledgementMustFitTheResult) {
  struct Case {
    const char* name;
    Answer answer;
    std::string outcome;
  };
  // Two pairs are accepted: 202 with a pending result and 200 with an acquired one. A valid result
  // under the wrong success status is refused, so 201 with "acquired" fails although the order
  // looks done.
  const std::vector<Case> cases{
      {"pending, accepted", {.status = 202, .body = result("pending", "order_preparing")}, "pending"},
      {"acquired, done", {.status = 200, .body = result("acquired")}, "acquired"},
      {"pending, done",
       {.status = 200, .body = result("pending", "order_preparing")},
       "Inconsistent number-order acknowledgement"},
      {"acquired, accepted",
       {.status = 202, .body = result("acquired")},
       "Inconsistent number-order acknowledgement"},
      {"acquired, created",
       {.status = 201, .body = result("acquired")},
       "Inconsistent number-order acknowledgement"},
      {"no protocol header", {.body = result("acquired"), .protocol = false}, kNoContract},
      {"no echoed key", {.body = result("acquired"), .key = std::nullopt}, kMissing},
  };
  // The order stays unknown throughout, so each submit() gets past the status question and reaches
  // the answer under test.
  service.onGet(kStatusRoute, answering(kNotFound));
  for (const Case& c : cases) {
    service.onPost(kOrderRoute, answering(c.answer));
    EXPECT_EQ(submitOutcome(), c.outcome) << c.name;
  }
}

TEST_F(NumberOrderApiTest, onlyADefinitiveRefusalSettlesAnOrderAsRefused) {
  struct Case {
    const char* name;
    Answer answer;
    std::string outcome;
  };
  // A bare funds_reserved is a refusal, but a further field that ties it to some request, job,
  // purchase or the like makes it undecided. The field's presence counts and not its value:
  // {"code": "funds_reserved", "job_id": null} gives "http 409".
  const json reserved{{"code", "funds_reserved"}};
  // A refusal is definitive only as a pair of HTTP status and code. insufficient_credits under 402
  // settles the order, while the same code under 409 does not, and 503 settles it for
  // pricing_unavailable but not for billing_unavailable. What stays "http ..." leaves the order's
  // fate open. A cancelled order under 409 is no refusal but a result, and has to pass the same
  // key and number checks as other results.
  const std::vector<Case> cases{
      {"funds reserved", {.status = 409, .body = reserved}, "rejected funds_reserved"},
      {"funds reserved for a request",
       {.status = 409, .body = with(reserved, "request_id", R"("r-1")")},
       "http 409"},
      {"funds reserved for a reservation",
       {.status = 409, .body = with(reserved, "reservation_id", R"("x")")},
       "http 409"},
      {"funds reserved for a job", {.status = 409, .body = with(reserved, "job_id", "null")}, "http 409"},
      {"funds reserved for a purchase",
       {.status = 409, .body = with(reserved, "purchase_id", R"("p")")},
       "http 409"},
      {"funds reserved for a message",
       {.status = 409, .body = with(reserved, "message_id", R"("m")")},
       "http 409"},
      {"funds reserved with a status",
       {.status = 409, .body = with(reserved, "status", R"("pending")")},
       "http 409"},
      {"funds reserved without the protocol",
       {.status = 409, .body = reserved, .protocol = false},
       kNoContract},
      {"insufficient credits",
       {.status = 402, .body = {{"code", "insufficient_credits"}}},
       "rejected insufficient_credits"},
      {"insufficient credits under another status",
       {.status = 409, .body = {{"code", "insufficient_credits"}}},
       "http 409"},
      {"pricing unavailable",
       {.status = 503, .body = {{"code", "pricing_unavailable"}}},
       "rejected pricing_unavailable"},
      {"billing unavailable", {.status = 503, .body = {{"code", "billing_unavailable"}}}, "http 503"},
      {"an update required", {.status = 426, .body = {{"code", "upgrade_required"}}}, "http 426"},
      {"an invalid order",
       {.status = 400, .body = {{"code", "invalid_number_order"}}},
       "rejected invalid_number_order"},
      {"another bad request", {.status = 400, .body = {{"code", "bad_phone"}}}, "http 400"},
      {"no subscription",
       {.status = 403, .body = {{"code", "subscription_required"}}},
       "rejected subscription_required"},
      {"no number left",
       {.status = 403, .body = {{"code", "did_limit_reached"}}},
       "rejected did_limit_reached"},
      {"a slot cooling down",
       {.status = 403, .body = {{"code", "did_slot_cooldown"}}},
       "rejected did_slot_cooldown"},
      {"another refusal", {.status = 403, .body = {{"code", "forbidden"}}}, "http 403"},
      {"a cancelled order", {.status = 409, .body = result("cancelled", "user_cancelled")}, "cancelled"},
      {"a cancelled order without the key",
       {.status = 409, .body = result("cancelled"), .key = std::nullopt},
       kMissing},
      {"a cancelled order of another number",
       {.status = 409, .body = with(result("cancelled"), "phone_number", R"("+4930123457")")},
       "Unverified original number-order result"},
      {"a server failure", {.status = 500, .body = {{"error", "down"}}}, "http 500"},
      {"a refusal that is no object", {.status = 409, .body = json::array()}, "http 409"},
  };
  // The status route keeps answering "not found", so the outcomes below come from the placing
  // request alone.
  service.onGet(kStatusRoute, answering(kNotFound));
  for (const Case& c : cases) {
    service.onPost(kOrderRoute, answering(c.answer));
    EXPECT_EQ(submitOutcome(), c.outcome) << c.name;
  }
}

TEST_F(NumberOrderApiTest, aRefusalCarriesItsReasonAndTheNextSlot) {
  service.onGet(kStatusRoute, answering(kNotFound));
  struct Case {
    const char* name;
    json body;
    std::optional<std::string> reason;
    std::optional<utils::UtcInstant> nextSlot;
  };
  // The code alone makes the refusal; the reason and the next slot are extras. One of the wrong
  // type or form is dropped to no value, and the refusal still stands: a next slot of "tomorrow"
  // gives did_slot_cooldown without a time.
  const json cooldown{{"code", "did_slot_cooldown"}};
  const std::vector<Case> cases{
      {"a next slot", with(cooldown, "did_next_slot_available_at", R"("2025-03-02T08:00:00Z")"), std::nullopt,
       utils::parseUtcInstant("2025-03-02T08:00:00Z")},
      {"a next slot that is no text", with(cooldown, "did_next_slot_available_at", "1740902400"),
       std::nullopt, std::nullopt},
      {"a next slot that is no date-time", with(cooldown, "did_next_slot_available_at", R"("tomorrow")"),
       std::nullopt, std::nullopt},
      {"a reason", with(cooldown, "reason", R"("slot_recently_released")"), "slot_recently_released",
       std::nullopt},
      {"a reason that is no text", with(cooldown, "reason", "7"), std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    service.onPost(kOrderRoute, answering({.status = 403, .body = c.body}));
    // Another kind of exception is not caught here and fails the test, so a malformed extra cannot
    // quietly turn the refusal into a general HTTP failure.
    try {
      (void)runUntilDone(orders().submit(order()));
      ADD_FAILURE() << c.name << ": no refusal";
    } catch (const NumberOrderRejected& refusal) {
      EXPECT_EQ(refusal.code(), "did_slot_cooldown") << c.name;
      EXPECT_EQ(refusal.reason(), c.reason) << c.name;
      EXPECT_EQ(refusal.didNextSlotAvailableAt(), c.nextSlot) << c.name;
      // The refusal carries the request it answers, so whoever catches it can tell which order was
      // settled.
      EXPECT_EQ(refusal.request(), order()) << c.name;
    }
  }
}

TEST_F(NumberOrderApiTest, anUnansweredOrderFailsAfterSeventySecondsOfWaiting) {
  testing::FakeTime clock;
  // The answer is held back far longer than the client's limit, so the request can end only by the
  // client's own timeout.
  service.onGet(kStatusRoute, [](const RecordedRequest&, FakeReply& reply) { reply.json({}).delay(10min); });
  bool finished = false;
  std::string outcome;
  engine::spawn(
      [](ApiClient& client, NumberOrderRequest request, bool& done, std::string& out) -> engine::Task<void> {
        // The lambda takes its needs as parameters and captures nothing: parameters live in the
        // coroutine's frame, while captures would go with the temporary lambda at the first
        // suspension. The references point at locals of the test, which waits for `finished`
        // before it ends normally.
        try {
          NumberOrderApi orders(client.httpClient());
          (void)co_await orders.status(std::move(request));
        } catch (const engine::http::HttpError& error) {
          // Only the kind of the error is kept, so the test can tell a timeout while waiting for
          // the answer from other transport failures.
          out = std::string(engine::http::kindName(error.kind()));
        }
        // Set after the outcome is written, so a waiter that sees it may read `out`.
        done = true;
      }(*api, order(), finished, outcome));
  // The clock may move only once the service has the request. Advanced earlier, the time could
  // pass before the wait for the answer has begun.
  ASSERT_TRUE(runMainLoopUntil([&] { return service.requests().size() == 1; }));
  clock.advance(69s);
  // Lets work that has come due run before the check; without it `finished` would still be false
  // even if the limit were too short.
  drainMainLoop();
  EXPECT_FALSE(finished);
  // Brings the wait to 69 + 1 = 70 seconds, which pins the limit from both sides: still waiting at
  // 69, given up at 70.
  clock.advance(1s);
  ASSERT_TRUE(runMainLoopUntil([&] { return finished; }));
  EXPECT_EQ(outcome, "receiveTimeout");
}

}  // namespace
}  // namespace velmora::testing
