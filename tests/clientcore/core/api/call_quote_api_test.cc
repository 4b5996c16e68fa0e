// The call quote request against the fake service: the route and query of each kind of target, the short
// time-outs and the cancel token, and that only a verified quote that has not expired reaches the caller.

#include "clientcore/core/api/call_quote_api.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "engine/async/fake_clock.h"
#include "engine/async/spawn.h"
#include "tests/clientcore/core/api/api_test_fixture.h"
#include "tests/clientcore/core/models/protocol_test_support.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

constexpr const char* kBillingQuote = "/api/v1/me/billing/quote";
const utils::UtcInstant kExpiry = *utils::parseUtcInstant("2030-01-01T00:00:00Z");

json pstn() {
  return {{"service", "pstn_outbound"},
          {"estimated_credits", 120},
          {"minimum_required_credits", 100},
          {"max_duration_seconds", 600},
          {"finalization_credits", 10},
          {"price_version", std::string(64, 'f')},
          {"expires_at", "2030-01-01T00:00:00Z"},
          {"components",
           json::array({{{"component", "carrier:primary"}, {"credits", 100}, {"price_version", "p1"}}})}};
}

json jobEstimate(bool draft) {
  json body = pstn();
  body["service"] = "job_call";
  body["estimated_credits"] = 200;
  body["minimum_required_credits"] = 200;
  body["finalization_credits"] = 20;
  body["components"] =
      json::array({{{"component", "carrier:primary"}, {"credits", 80}, {"price_version", "p1"}},
                   {{"component", "ai_live:voice"}, {"credits", 100}, {"price_version", "p1"}}});
  body["job_updated_at"] = draft ? "1970-01-01T00:00:00Z" : "2025-01-01T00:00:00Z";
  body["draft"] = draft;
  body["job_id"] = draft ? "" : "job_1";
  body["target_id"] = draft ? "" : "target_1";
  body["estimate_only"] = true;
  body["requires_execution_reservation"] = true;
  return body;
}

class CallQuoteApiTest : public ApiClientTest {
 protected:
  CallQuoteApiTest() { signIn(); }

  // A quote read at `now` through a CallQuoteApi of its own clock; "" when it was taken.
  std::string quoteAt(utils::UtcInstant now, const CallQuoteTarget& target) {
    return outcomeOf([&] {
      CallQuoteApi quotes(api->httpClient(), [now] { return now; });
      (void)runUntilDone(quotes.quote(target));
    });
  }

  const CallQuoteTarget phone = CallQuoteTarget::create("+4930123456", "+4915112345678");
};

TEST_F(CallQuoteApiTest, asksEachKindOfTargetOnItsRoute) {
  const json draftBody{{"name", "Survey"}, {"targets", json::array({{{"phone", "+4930123456"}}})}};
  struct Case {
    const char* name;
    CallQuoteTarget target;
    std::string method;
    std::string route;
    std::string url;
    json answer;
    std::optional<json> body;
  };
  const std::vector<Case> cases{
      {"a phone call", phone, "GET", kBillingQuote,
       "/me/billing/quote?service=webrtc_call&destination=%2B4930123456&caller_id=%2B4915112345678", pstn(),
       std::nullopt},
      {"an AI number", CallQuoteTarget::aiNumber(), "GET", kBillingQuote, "/me/billing/quote?service=ai_live",
       with(pstn(), "service", R"("ai_live")"), std::nullopt},
      {"a recording number", CallQuoteTarget::recordingNumber(), "GET", kBillingQuote,
       "/me/billing/quote?service=recording", with(pstn(), "service", R"("recording")"), std::nullopt},
      {"a job target", CallQuoteTarget::jobCall(2, "job_1", "target_1"), "GET",
       "/api/v1/me/jobs/job_1/targets/target_1/quote", "/me/jobs/job_1/targets/target_1/quote",
       jobEstimate(false), std::nullopt},
      {"a draft", CallQuoteTarget::jobDraft(draftBody), "POST", "/api/v1/me/jobs/quote", "/me/jobs/quote",
       jobEstimate(true), json{{"job", draftBody}, {"target_index", 0}}},
  };
  for (const Case& c : cases) {
    sent.clear();
    service.clearRequests();
    const json answer = c.answer;
    service.on(c.method, c.route, [answer](const RecordedRequest&, FakeReply& reply) { reply.json(answer); });
    const CallQuote quote = runUntilDone(api->getCallQuote(c.target));
    EXPECT_EQ(quote.target(), c.target) << c.name;
    ASSERT_EQ(sent.size(), 1u) << c.name;
    EXPECT_EQ(sent[0].method, c.method) << c.name;
    EXPECT_EQ(sent[0].url(), apiUrl(c.url)) << c.name;
    EXPECT_EQ(sent[0].headers.get("Cache-Control"), "no-cache") << c.name;
    EXPECT_EQ(sent[0].sendTimeout, std::chrono::milliseconds(5s)) << c.name;
    EXPECT_EQ(sent[0].receiveTimeout, std::chrono::milliseconds(5s)) << c.name;
    const RecordedRequest& request = service.requests().at(0);
    EXPECT_EQ(request.headers.get("Authorization"), "Bearer access-1") << c.name;
    if (c.body) {
      EXPECT_EQ(request.json(), *c.body) << c.name;
    } else {
      EXPECT_TRUE(request.body.empty()) << c.name;
    }
  }
}

TEST_F(CallQuoteApiTest, takesOnlyAVerifiedQuoteThatHasNotExpired) {
  struct Case {
    const char* name;
    int status;
    std::string body;  // "" sends none
    std::string outcome;
  };
  const std::vector<Case> cases{
      {"a quote", 200, pstn().dump(), ""},
      {"a quote of credits short", 402, with(pstn(), "code", R"("insufficient_credits")").dump(), ""},
      {"no body", 200, "", "Missing verified call quote"},
      {"a null body", 200, "null", "Missing verified call quote"},
      {"a list", 200, "[]", "Missing verified call quote"},
      {"an invalid quote", 200, with(pstn(), "code", "null").dump(), "Invalid call quote"},
      {"another refusal", 409, R"({"code": "funds_reserved"})", "http 409"},
      {"an invalid target", 422, R"({"error": "Bad destination"})", "http 422"},
      {"created", 201, pstn().dump(), "http 201"},
  };
  for (const Case& c : cases) {
    service.onGet(kBillingQuote, [&c](const RecordedRequest&, FakeReply& reply) {
      reply.status(c.status);
      if (!c.body.empty()) reply.body(c.body, "application/json");
    });
    EXPECT_EQ(quoteAt(kExpiry - 1s, phone), c.outcome) << c.name;
  }

  service.onGet(kBillingQuote, [](const RecordedRequest&, FakeReply& reply) { reply.json(pstn()); });
  EXPECT_EQ(quoteAt(kExpiry - std::chrono::microseconds(1), phone), "");
  EXPECT_EQ(quoteAt(kExpiry, phone), "Expired call quote");
  EXPECT_EQ(quoteAt(kExpiry + 1h, phone), "Expired call quote");
}

TEST_F(CallQuoteApiTest, aShortOfCreditsAnswerIsAnInsufficientQuote) {
  service.onGet(kBillingQuote, [](const RecordedRequest&, FakeReply& reply) {
    reply.json(with(pstn(), "code", R"("insufficient_credits")"), 402);
  });
  EXPECT_TRUE(runUntilDone(api->getCallQuote(phone)).insufficient());
}

TEST_F(CallQuoteApiTest, givesUpAfterFiveSecondsWithoutAnAnswer) {
  engine::FakeClock clock;
  engine::ScopedClockOverride useClock(clock);
  service.onGet(kBillingQuote,
                [](const RecordedRequest&, FakeReply& reply) { reply.json(pstn()).delay(10min); });
  bool finished = false;
  std::string outcome;
  engine::spawn(
      [](ApiClient& client, CallQuoteTarget target, bool& done, std::string& out) -> engine::Task<void> {
        try {
          (void)co_await client.getCallQuote(std::move(target));
        } catch (const engine::http::HttpError& error) {
          out = std::string(engine::http::kindName(error.kind()));
        }
        done = true;
      }(*api, phone, finished, outcome));
  ASSERT_TRUE(runMainLoopUntil([&] { return service.requests().size() == 1; }));
  clock.advance(4999ms);
  drainMainLoop();
  EXPECT_FALSE(finished);
  clock.advance(1ms);
  ASSERT_TRUE(runMainLoopUntil([&] { return finished; }));
  EXPECT_EQ(outcome, "receiveTimeout");
}

TEST_F(CallQuoteApiTest, stopsWhenTheCallerCancels) {
  service.onGet(kBillingQuote,
                [](const RecordedRequest&, FakeReply& reply) { reply.json(pstn()).delay(10min); });
  engine::CancelToken cancel;
  bool finished = false;
  std::string outcome;
  engine::spawn([](ApiClient& client, CallQuoteTarget target, engine::CancelToken token, bool& done,
                   std::string& out) -> engine::Task<void> {
    try {
      (void)co_await client.getCallQuote(std::move(target), token);
    } catch (const engine::http::HttpError& error) {
      out = std::string(engine::http::kindName(error.kind()));
    }
    done = true;
  }(*api, phone, cancel, finished, outcome));
  ASSERT_TRUE(runMainLoopUntil([&] { return service.requests().size() == 1; }));
  cancel.cancel();
  ASSERT_TRUE(runMainLoopUntil([&] { return finished; }));
  EXPECT_EQ(outcome, "cancelled");
}

TEST_F(CallQuoteApiTest, theActivationQuoteIsTheAnswerAsItIs) {
  const json shortOfCredits{
      {"minimum_required_credits", 500}, {"available_credits", 20}, {"code", "insufficient_credits"}};
  service.onGet("/api/v1/me/inbound-agents/:id/activation-quote",
                [&](const RecordedRequest&, FakeReply& reply) { reply.json(shortOfCredits, 402); });
  EXPECT_EQ(runUntilDone(api->getReceptionistActivationQuote("agent_1")), shortOfCredits);
  EXPECT_EQ(sent.back().url(), apiUrl("/me/inbound-agents/agent_1/activation-quote"));
  EXPECT_FALSE(sent.back().headers.contains("Cache-Control"));

  // Whatever the fake service makes of it, the id left the client as one segment.
  (void)outcomeOf([&] { (void)runUntilDone(api->getReceptionistActivationQuote("a/../b?c")); });
  EXPECT_EQ(sent.back().url(), apiUrl("/me/inbound-agents/a%2F..%2Fb%3Fc/activation-quote"));

  service.onGet("/api/v1/me/inbound-agents/:id/activation-quote",
                [](const RecordedRequest&, FakeReply& reply) { reply.json(json::array()); });
  EXPECT_EQ(outcomeOf([&] { (void)runUntilDone(api->getReceptionistActivationQuote("agent_1")); }), "type");
  service.onGet("/api/v1/me/inbound-agents/:id/activation-quote",
                [](const RecordedRequest&, FakeReply& reply) {
                  reply.json({{"code", "funds_reserved"}}, 409);
                });
  EXPECT_EQ(outcomeOf([&] { (void)runUntilDone(api->getReceptionistActivationQuote("agent_1")); }),
            "http 409");
}

}  // namespace
}  // namespace velmora::testing
