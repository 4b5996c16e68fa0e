// The registered number, AI number and number search operations of ApiClient against the fake service: what
// each one sends (method, the full URL with the phone number as one encoded segment, query, body) and how it
// unwraps the answer.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/errors/contract_errors.h"
#include "engine/http/uri_encoding.h"
#include "tests/clientcore/core/api/api_test_fixture.h"

namespace velmora::testing {
namespace {

using engine::Task;
using engine::http::QueryParameters;
using nlohmann::json;

Task<json> noAnswer(Task<void> call) {
  co_await std::move(call);
  co_return nullptr;
}

using Call = std::function<Task<json>(ApiClient&)>;

// No query, no body.
const QueryParameters kNoQuery;
const std::optional<json> kNoBody;

struct NumbersCase {
  const char* name;
  std::string method;
  // As it leaves the client, relative to the API base URL (encoded segments stay encoded).
  std::string path;
  QueryParameters query;
  // nullopt: the request has no body at all.
  std::optional<json> body;
  json answer;
  json result;
  Call call;
  // The path the fake service sees (decoded) when it differs from `path`.
  std::string served{};
};

class NumbersEndpointsTest : public ApiClientTest {
 protected:
  void expectSends(const NumbersCase& row) {
    SCOPED_TRACE(row.name);
    sent.clear();
    service.clearRequests();
    const json answer = row.answer;
    service.on(row.method, "/api/v1" + (row.served.empty() ? row.path : row.served),
               [answer](const RecordedRequest&, FakeReply& reply) { reply.json(answer); });

    json result;
    try {
      result = runUntilDone(row.call(*api));
    } catch (const std::exception& error) {
      ADD_FAILURE() << "failed: " << error.what();
      return;
    }

    EXPECT_EQ(result, row.result);
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(service.requests().size(), 1u);
    const RecordedRequest& request = service.requests().front();
    EXPECT_EQ(request.method, row.method);
    const std::string query = row.query.empty() ? "" : "?" + engine::http::encodeQuery(row.query);
    EXPECT_EQ(sent.front().url(), apiUrl(row.path) + query);
    EXPECT_EQ(request.query, row.query);
    if (row.body) {
      ASSERT_FALSE(request.body.empty());
      EXPECT_EQ(request.json(), *row.body);
      EXPECT_EQ(request.headers.get("Content-Type"), "application/json");
    } else {
      EXPECT_EQ(request.body, "");
    }
  }
};

TEST_F(NumbersEndpointsTest, EachOperationSendsItsRequestAndUnwrapsTheAnswer) {
  signIn();
  const json numbers{{"numbers", json::array({{{"phone", "+15551234567"}, {"primary", true}}})}};
  const json added{{"phone", "+15551234567"}, {"verified", true}};
  const json verification{{"status", "pending"}};
  const json aiNumbers{{"numbers", json::array({{{"phone_number", "+15557654321"}}})}};
  const json countries{{"countries", json::array({{{"code", "US"}}})}};
  const json requirements{{"requirements", json::array()}};
  const json available{{"numbers", json::array({{{"phone_number", "+15555550100"}}})}};
  const json ignored{{"ok", true}};

  const std::vector<NumbersCase> rows{
      {"getRegisteredNumbers", "GET", "/me/numbers", kNoQuery, kNoBody, numbers, numbers,
       [](ApiClient& a) { return a.getRegisteredNumbers(); }},
      {"sendVerificationCode sends the number unencoded in the body", "POST", "/me/numbers/verify", kNoQuery,
       json{{"phone", "+15551234567"}}, ignored, nullptr,
       [](ApiClient& a) { return noAnswer(a.sendVerificationCode("+15551234567")); }},
      {"addRegisteredNumber sends all four members", "POST", "/me/numbers/add", kNoQuery,
       json{{"label", "Office"}, {"phone", "+15551234567"}, {"country", "US"}, {"code", "123456"}}, added,
       added, [](ApiClient& a) { return a.addRegisteredNumber("123456", "US", "Office", "+15551234567"); }},
      {"addRegisteredNumber sends empty members too", "POST", "/me/numbers/add", kNoQuery,
       json{{"label", ""}, {"phone", "+15551234567"}, {"country", ""}, {"code", ""}}, added, added,
       [](ApiClient& a) { return a.addRegisteredNumber("", "", "", "+15551234567"); }},
      {"deleteRegisteredNumber encodes the plus sign", "DELETE", "/me/numbers/%2B15551234567", kNoQuery,
       kNoBody, ignored, nullptr,
       [](ApiClient& a) { return noAnswer(a.deleteRegisteredNumber("+15551234567")); },
       "/me/numbers/+15551234567"},
      {"deleteRegisteredNumber keeps a hostile number in its segment", "DELETE",
       "/me/numbers/%2B1%2Fadd%3Fx%23y", kNoQuery, kNoBody, ignored, nullptr,
       [](ApiClient& a) { return noAnswer(a.deleteRegisteredNumber("+1/add?x#y")); },
       "/me/numbers/+1/add?x#y"},
      {"setPrimaryNumber encodes the plus sign and sends no body", "PUT",
       "/me/numbers/%2B15551234567/primary", kNoQuery, kNoBody, ignored, nullptr,
       [](ApiClient& a) { return noAnswer(a.setPrimaryNumber("+15551234567")); },
       "/me/numbers/+15551234567/primary"},
      {"startOutboundVerification always asks for an SMS", "POST", "/me/numbers/verify-outbound", kNoQuery,
       json{{"phone", "+15551234567"}, {"method", "sms"}}, verification, verification,
       [](ApiClient& a) { return a.startOutboundVerification("+15551234567"); }},
      {"completeOutboundVerification", "POST", "/me/numbers/verify-outbound-complete", kNoQuery,
       json{{"phone", "+15551234567"}, {"code", "654321"}}, verification, verification,
       [](ApiClient& a) { return a.completeOutboundVerification("+15551234567", "654321"); }},
      {"getAINumbers", "GET", "/me/ai-numbers", kNoQuery, kNoBody, aiNumbers, aiNumbers,
       [](ApiClient& a) { return a.getAINumbers(); }},
      {"getNumberCountries", "GET", "/me/numbers/countries", kNoQuery, kNoBody, countries, countries,
       [](ApiClient& a) { return a.getNumberCountries(); }},
      {"getNumberRequirements", "GET", "/me/numbers/requirements", QueryParameters{{"country", "DE"}},
       kNoBody, requirements, requirements, [](ApiClient& a) { return a.getNumberRequirements("DE"); }},
      {"searchAvailableNumbers with only a country", "GET", "/me/numbers/available",
       QueryParameters{{"country", "US"}}, kNoBody, available, available,
       [](ApiClient& a) { return a.searchAvailableNumbers(std::nullopt, "US", std::nullopt, std::nullopt); }},
      {"searchAvailableNumbers leaves out an empty pattern", "GET", "/me/numbers/available",
       QueryParameters{{"country", "US"}, {"contains", "555"}}, kNoBody, available, available,
       [](ApiClient& a) { return a.searchAvailableNumbers("555", "US", std::nullopt, ""); }},
      {"searchAvailableNumbers sends an empty country", "GET", "/me/numbers/available",
       QueryParameters{{"country", ""}}, kNoBody, available, available,
       [](ApiClient& a) { return a.searchAvailableNumbers("", "", "", std::nullopt); }},
      {"searchAvailableNumbers sends every pattern in order", "GET", "/me/numbers/available",
       QueryParameters{
           {"country", "US"}, {"starts_with", "+1415"}, {"ends_with", "0100"}, {"contains", "55"}},
       kNoBody, available, available,
       [](ApiClient& a) { return a.searchAvailableNumbers("55", "US", "0100", "+1415"); }},
  };
  for (const NumbersCase& row : rows) expectSends(row);
}

// The fake service's server refuses a path that decodes to a ".." segment, so only the URL that left the
// client is checked: a lone ".." goes as "%2E%2E", and dots beside an encoded "/" stay inside their segment.
TEST_F(NumbersEndpointsTest, ADotDotNumberLeavesTheClientAsData) {
  signIn();
  struct Case {
    std::string path;
    Call call;
  };
  const std::vector<Case> cases{
      {"/me/numbers/%2E%2E", [](ApiClient& a) { return noAnswer(a.deleteRegisteredNumber("..")); }},
      {"/me/numbers/%2E%2E/primary", [](ApiClient& a) { return noAnswer(a.setPrimaryNumber("..")); }},
      {"/me/numbers/..%2Fadd/primary", [](ApiClient& a) { return noAnswer(a.setPrimaryNumber("../add")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    sent.clear();
    EXPECT_THROW((void)runUntilDone(c.call(*api)), engine::http::HttpError);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.front().url(), apiUrl(c.path));
  }
}

// The number search reads the service's cool-down code from the failure, so the failure keeps its answer.
TEST_F(NumbersEndpointsTest, AServiceRefusalReachesTheCallerWithItsAnswer) {
  signIn();
  service.onGet("/api/v1/me/numbers/available", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"code", "number_search_cooldown"}, {"error", "Please wait a moment"}}, 429);
  });
  try {
    (void)runUntilDone(api->searchAvailableNumbers(std::nullopt, "US", std::nullopt, std::nullopt));
    ADD_FAILURE() << "no failure";
  } catch (const engine::http::HttpError& error) {
    EXPECT_EQ(error.statusCode(), 429);
    EXPECT_EQ(error.message(), "Please wait a moment");
    ASSERT_TRUE(error.response().has_value());
    EXPECT_EQ(error.response()->json().value("code", ""), "number_search_cooldown");
  }
}

TEST_F(NumbersEndpointsTest, AnAnswerOfAnotherJsonTypeFailsWithATypeError) {
  signIn();
  struct Case {
    const char* name;
    std::string method;
    std::string path;
    Call call;
    std::string body;  // sent as application/json
    bool fails;
  };
  const std::vector<Case> cases{
      {"an object answered with an array", "GET", "/me/ai-numbers",
       [](ApiClient& a) { return a.getAINumbers(); }, "[{\"phone_number\": \"+15557654321\"}]", true},
      {"an object answered with null", "POST", "/me/numbers/verify-outbound",
       [](ApiClient& a) { return a.startOutboundVerification("+15551234567"); }, "null", true},
      {"an object answered with something that is not JSON", "GET", "/me/numbers/countries",
       [](ApiClient& a) { return a.getNumberCountries(); }, "countries", true},
      {"no answer ignores any body", "POST", "/me/numbers/verify",
       [](ApiClient& a) { return noAnswer(a.sendVerificationCode("+15551234567")); }, "\"sent\"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string body = c.body;
    service.on(c.method, "/api/v1" + c.path,
               [body](const RecordedRequest&, FakeReply& reply) { reply.body(body, "application/json"); });
    if (c.fails) {
      EXPECT_THROW((void)runUntilDone(c.call(*api)), JsonTypeError);
    } else {
      EXPECT_EQ(runUntilDone(c.call(*api)), nullptr);
    }
  }
}

}  // namespace
}  // namespace velmora::testing
