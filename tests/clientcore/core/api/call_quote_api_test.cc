/*
 * Checks how a call quote is requested, judged and refused, with a fake service giving the
 * answers. A quote is asked for either through quoteAt, which holds the clock at a chosen instant,
 * or through the client's own operation, which reads the real time. paidCall and jobEstimate
 * supply valid answers, and the tests change a few fields to reach one refusal at a time. Requests
 * are checked as the client sent them, in sent, and as they arrived, in service.requests().
 */
#include "clientcore/core/api/call_quote_api.h"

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
namespace http = engine::http;
using nlohmann::json;

// paidCall() spells out the same instant. The two have to stay equal, because the tests put the
// clock just before, at and after this one and expect the quote to go stale exactly there.
const std::string kExpiry = "2030-01-01T00:00:00Z";

json paidCall() {
  json body = parseJson(R"({"service":"pstn_outbound","estimated_credits":120,"minimum_required_credits":60,
      "max_duration_seconds":600,"finalization_credits":10,"expires_at":"2030-01-01T00:00:00Z","components":[
        {"component":"carrier:primary","credits":50,"price_version":"c1"},
        {"component":"openai_live:realtime","credits":40,"price_version":"c1"}]})");
  body["price_version"] = std::string(64, '0');
  return body;
}

// Builds on paidCall(), so both kinds of answer share components and expiry. The draft flag
// switches the update time and the ids together; a stored job answers with J-1 and T-1, the ids
// the job rows below ask for.
json jobEstimate(bool draft) {
  json body =
      withChanges(paidCall(), {{"service", "job_call"},
                               {"minimum_required_credits", 120},
                               {"finalization_credits", 30},
                               {"job_updated_at", draft ? "1970-01-01T00:00:00Z" : "2025-06-01T00:00:00Z"},
                               {"draft", draft},
                               {"job_id", draft ? "" : "J-1"},
                               {"target_id", draft ? "" : "T-1"},
                               {"estimate_only", true},
                               {"requires_execution_reservation", true}});
  return body;
}

class CallQuoteApiTest : public ApiClientTest {
 protected:
  CallQuoteApiTest() { signIn(); }

  // A quote asked with a clock that stands at `now`.
  engine::Task<CallQuote> quoteAt(utils::UtcInstant now, CallQuoteTarget target,
                                  std::optional<engine::CancelToken> cancel = std::nullopt) {
    // The CallQuoteApi is a temporary that is destroyed when this returns, before the caller has
    // run the task to its end, so the task must not depend on it.
    // theRequestRunsAfterItsWrapperIsGone checks that separately.
    return CallQuoteApi(api->httpClient(), [now] { return now; }).quote(std::move(target), std::move(cancel));
  }

  const CallQuoteTarget phone{"+4930123456", "+15550100"};
  const utils::UtcInstant expiry = *utils::parseUtcInstant(kExpiry);
};

TEST_F(CallQuoteApiTest, routesEachTargetWithoutCacheWithinFiveSeconds) {
  service.onGet("/api/v1/me/billing/quote", [](const RecordedRequest& request, FakeReply& reply) {
    json body = paidCall();
    // The first query pair names the service. A phone call asks for webrtc_call while the answer
    // keeps pstn_outbound, and the client has to accept that combination.
    if (request.query.at(0).second == "ai_live") body["service"] = "ai_live";
    if (request.query.at(0).second == "recording") body["service"] = "recording";
    reply.json(body);
  });
  service.onGet("/api/v1/me/jobs/:job/targets/:target/quote",
                [](const RecordedRequest&, FakeReply& reply) { reply.json(jobEstimate(false)); });
  service.onPost("/api/v1/me/jobs/quote",
                 [](const RecordedRequest&, FakeReply& reply) { reply.json(jobEstimate(true)); });

  struct Case {
    const char* name;
    CallQuoteTarget target;
    std::string method;
    std::string url;
  };
  const std::string base = service.baseUrl() + "/api/v1";
  // The draft has to stay last, because the body check after the loop reads the request that the
  // final pass left behind. The two job rows differ in their index, 0 and 4, yet expect the same
  // URL.
  const std::vector<Case> cases{
      {"a phone call", phone, "GET",
       base + "/me/billing/quote?service=webrtc_call&destination=%2B4930123456&caller_id=%2B15550100"},
      {"the AI number", CallQuoteTarget::aiNumber(), "GET", base + "/me/billing/quote?service=ai_live"},
      {"the recording number", CallQuoteTarget::recordingNumber(), "GET",
       base + "/me/billing/quote?service=recording"},
      {"a job's target", CallQuoteTarget::jobCall(0, "J-1", "T-1"), "GET",
       base + "/me/jobs/J-1/targets/T-1/quote"},
      {"a job's target of another index (never sent)", CallQuoteTarget::jobCall(4, "J-1", "T-1"), "GET",
       base + "/me/jobs/J-1/targets/T-1/quote"},
      {"a draft", CallQuoteTarget::jobDraft({{"name", "Survey"}, {"targets", json::array({"+4930123456"})}}),
       "POST", base + "/me/jobs/quote"},
  };
  for (const Case& c : cases) {
    sent.clear();
    service.clearRequests();
    // One microsecond before expiry is the latest clock that still yields a quote; at the expiry
    // itself it is refused, as the next test shows.
    EXPECT_EQ(runUntilDone(quoteAt(expiry - 1us, c.target)).target(), c.target) << c.name;
    ASSERT_EQ(sent.size(), 1u) << c.name;
    EXPECT_EQ(sent[0].method, c.method) << c.name;
    EXPECT_EQ(sent[0].url(), c.url) << c.name;
    EXPECT_EQ(sent[0].sendTimeout, 5000ms) << c.name;
    EXPECT_EQ(sent[0].receiveTimeout, 5000ms) << c.name;
    ASSERT_EQ(service.requests().size(), 1u) << c.name;
    EXPECT_EQ(service.requests()[0].headers.get("Cache-Control"), "no-cache") << c.name;
  }
  EXPECT_EQ(service.requests()[0].json(),
            json({{"job", {{"name", "Survey"}, {"targets", {"+4930123456"}}}}, {"target_index", 0}}));
}

TEST_F(CallQuoteApiTest, answersAndTheirRefusals) {
  struct Case {
    const char* name;
    std::function<void(FakeReply&)> answer;
    utils::UtcInstant now;
    std::string outcome;  // "quote", "insufficient", a FormatError's message, "type" or "http <status>"
  };
  // In these rows a body is judged as a quote on 200 and 402 alone. A 201 that carries a perfectly
  // valid quote still ends as an HTTP error, as do 409 and 422.
  const std::vector<Case> cases{
      {"a quote", [](FakeReply& reply) { reply.json(paidCall()); }, expiry - 1us, "quote"},
      {"a quote on 402",
       [](FakeReply& reply) {
         // A 402 with a complete quote is a result and not an error: the caller gets the quote,
         // with insufficient() true.
         reply.json(
             withChanges(paidCall(), {{"code", "insufficient_credits"}, {"minimum_required_credits", 150}}),
             402);
       },
       expiry - 1us, "insufficient"},
      {"a quote that expires now", [](FakeReply& reply) { reply.json(paidCall()); }, expiry,
       "Expired call quote"},
      {"a quote that expired", [](FakeReply& reply) { reply.json(paidCall()); }, expiry + 1h,
       "Expired call quote"},
      {"an invalid quote",
       [](FakeReply& reply) {
         // Differs from the good quote only by a code that is present but null, which is enough to
         // make a 200 answer invalid.
         reply.json(withChanges(paidCall(), {{"code", nullptr}}));
       },
       expiry - 1us, "Invalid call quote"},
      {"a 402 that is no quote",
       [](FakeReply& reply) {
         // The right code does not suffice on a 402: without the quote's own fields the body
         // counts as an invalid quote, not as a lack of credits.
         reply.json({{"code", "insufficient_credits"}}, 402);
       },
       expiry - 1us, "Invalid call quote"},
      {"no body", [](FakeReply& reply) { reply.status(200); }, expiry - 1us, "Missing verified call quote"},
      {"no body on 402", [](FakeReply& reply) { reply.status(402); }, expiry - 1us,
       "Missing verified call quote"},
      {"a JSON null", [](FakeReply& reply) { reply.body("null", "application/json"); }, expiry - 1us,
       "Missing verified call quote"},
      {"an array", [](FakeReply& reply) { reply.json(json::array({paidCall()})); }, expiry - 1us, "type"},
      {"a text", [](FakeReply& reply) { reply.body("quote", "text/plain"); }, expiry - 1us, "type"},
      {"a 201 is no answer", [](FakeReply& reply) { reply.json(paidCall(), 201); }, expiry - 1us, "http 201"},
      {"a 422 is no answer",
       [](FakeReply& reply) {
         reply.json({{"code", "invalid_destination"}}, 422);
       },
       expiry - 1us, "http 422"},
      {"a 409 is no answer",
       [](FakeReply& reply) {
         reply.json({{"code", "funds_reserved"}}, 409);
       },
       expiry - 1us, "http 409"},
  };
  for (const Case& c : cases) {
    // Each pass registers the same route again, so the newest answer has to win. Capturing c by
    // reference works because the request is finished before the pass ends.
    service.onGet("/api/v1/me/billing/quote",
                  [&](const RecordedRequest&, FakeReply& reply) { c.answer(reply); });
    EXPECT_EQ(outcomeOf(quoteAt(c.now, phone),
                        [](const CallQuote& quote) {
                          return std::string(quote.insufficient() ? "insufficient" : "quote");
                        }),
              c.outcome)
        << c.name;
  }
}

TEST_F(CallQuoteApiTest, theClientOperationUsesTheWallClock) {
  service.onGet("/api/v1/me/billing/quote", [](const RecordedRequest&, FakeReply& reply) {
    // An expiry in 2001 lies behind the real clock, so the refusal shows that the operation
    // compares with the present time.
    reply.json(withChanges(paidCall(), {{"expires_at", "2001-01-01T00:00:00Z"}}));
  });
  // The inner catch checks the message and throws on, so that EXPECT_THROW can still check the
  // type; without the rethrow the test would fail.
  EXPECT_THROW(
      {
        try {
          (void)runUntilDone(api->getCallQuote(phone));
        } catch (const FormatError& error) {
          EXPECT_STREQ(error.what(), "Expired call quote");
          throw;
        }
      },
      FormatError);
  service.onGet("/api/v1/me/billing/quote",
                [](const RecordedRequest&, FakeReply& reply) { reply.json(paidCall()); });
  EXPECT_EQ(runUntilDone(api->getCallQuote(phone)).estimatedCredits(), 120);
}

TEST_F(CallQuoteApiTest, givesUpAfterFiveSecondsAndFollowsTheCancelToken) {
  // The answer is held back for 60 seconds, far beyond the limit of 5, so an end after 5 seconds
  // can only come from the client.
  service.onGet("/api/v1/me/billing/quote",
                [](const RecordedRequest&, FakeReply& reply) { reply.delay(60s).json(paidCall()); });
  expectGivesUpAfter(5s, service, quoteAt(expiry - 1us, phone));
  engine::CancelToken cancel;
  expectCancelledByItsToken(service, cancel, api->getCallQuote(phone, cancel));
}

TEST_F(CallQuoteApiTest, theRequestRunsAfterItsWrapperIsGone) {
  service.onGet("/api/v1/me/billing/quote",
                [](const RecordedRequest&, FakeReply& reply) { reply.json(paidCall()); });
  // The clock is read after the answer arrives, when the wrapper that was given it is long gone.
  auto gone = callOnAGoneWrapper(CallQuoteApi(api->httpClient(), [this] { return expiry - 1us; }),
                                 [&](CallQuoteApi& wrapper) { return wrapper.quote(phone); });
  // The clock lambda reads expiry through the fixture, which outlives the task; only the wrapper
  // is gone by now.
  EXPECT_EQ(runUntilDone(std::move(gone.task)).estimatedCredits(), 120);
}

}  // namespace
}  // namespace velmora::testing
