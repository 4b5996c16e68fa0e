// The registered number, AI number and number search operations of ApiClient against the fake service: what
// each one sends (method, the full URL with the phone number as one encoded segment, query, body) and how it
// unwraps the answer.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/errors/contract_errors.h"
#include "tests/clientcore/core/api/endpoint_case.h"

namespace velmora::testing {
namespace {

using engine::http::QueryParameters;
using nlohmann::json;

class NumbersEndpointsTest : public EndpointTest {};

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

  const std::vector<EndpointCase> rows{
      {.name = "getRegisteredNumbers",
       .call = [](ApiClient& a) { return a.getRegisteredNumbers(); },
       .method = "GET",
       .route = "/me/numbers",
       .url = "/me/numbers",
       .reply = numbers,
       .result = numbers},
      {.name = "sendVerificationCode sends the number unencoded in the body",
       .call = [](ApiClient& a) { return noResult(a.sendVerificationCode("+15551234567")); },
       .method = "POST",
       .route = "/me/numbers/verify",
       .url = "/me/numbers/verify",
       .reply = ignored,
       .body = json{{"phone", "+15551234567"}}},
      {.name = "addRegisteredNumber sends all four members",
       .call = [](ApiClient& a) { return a.addRegisteredNumber("123456", "US", "Office", "+15551234567"); },
       .method = "POST",
       .route = "/me/numbers/add",
       .url = "/me/numbers/add",
       .reply = added,
       .body = json{{"label", "Office"}, {"phone", "+15551234567"}, {"country", "US"}, {"code", "123456"}},
       .result = added},
      {.name = "addRegisteredNumber sends empty members too",
       .call = [](ApiClient& a) { return a.addRegisteredNumber("", "", "", "+15551234567"); },
       .method = "POST",
       .route = "/me/numbers/add",
       .url = "/me/numbers/add",
       .reply = added,
       .body = json{{"label", ""}, {"phone", "+15551234567"}, {"country", ""}, {"code", ""}},
       .result = added},
      {.name = "deleteRegisteredNumber encodes the plus sign",
       .call = [](ApiClient& a) { return noResult(a.deleteRegisteredNumber("+15551234567")); },
       .method = "DELETE",
       .route = "/me/numbers/+15551234567",
       .url = "/me/numbers/%2B15551234567",
       .reply = ignored},
      {.name = "deleteRegisteredNumber keeps a hostile number in its segment",
       .call = [](ApiClient& a) { return noResult(a.deleteRegisteredNumber("+1/add?x#y")); },
       .method = "DELETE",
       .route = "/me/numbers/+1/add?x#y",
       .url = "/me/numbers/%2B1%2Fadd%3Fx%23y",
       .reply = ignored},
      {.name = "setPrimaryNumber encodes the plus sign and sends no body",
       .call = [](ApiClient& a) { return noResult(a.setPrimaryNumber("+15551234567")); },
       .method = "PUT",
       .route = "/me/numbers/+15551234567/primary",
       .url = "/me/numbers/%2B15551234567/primary",
       .reply = ignored},
      {.name = "startOutboundVerification always asks for an SMS",
       .call = [](ApiClient& a) { return a.startOutboundVerification("+15551234567"); },
       .method = "POST",
       .route = "/me/numbers/verify-outbound",
       .url = "/me/numbers/verify-outbound",
       .reply = verification,
       .body = json{{"phone", "+15551234567"}, {"method", "sms"}},
       .result = verification},
      {.name = "completeOutboundVerification",
       .call = [](ApiClient& a) { return a.completeOutboundVerification("+15551234567", "654321"); },
       .method = "POST",
       .route = "/me/numbers/verify-outbound-complete",
       .url = "/me/numbers/verify-outbound-complete",
       .reply = verification,
       .body = json{{"phone", "+15551234567"}, {"code", "654321"}},
       .result = verification},
      {.name = "getAINumbers",
       .call = [](ApiClient& a) { return a.getAINumbers(); },
       .method = "GET",
       .route = "/me/ai-numbers",
       .url = "/me/ai-numbers",
       .reply = aiNumbers,
       .result = aiNumbers},
      {.name = "getNumberCountries",
       .call = [](ApiClient& a) { return a.getNumberCountries(); },
       .method = "GET",
       .route = "/me/numbers/countries",
       .url = "/me/numbers/countries",
       .reply = countries,
       .result = countries},
      {.name = "getNumberRequirements",
       .call = [](ApiClient& a) { return a.getNumberRequirements("DE"); },
       .method = "GET",
       .route = "/me/numbers/requirements",
       .url = "/me/numbers/requirements?country=DE",
       .query = QueryParameters{{"country", "DE"}},
       .reply = requirements,
       .result = requirements},
      {.name = "searchAvailableNumbers with only a country",
       .call =
           [](ApiClient& a) {
             return a.searchAvailableNumbers(std::nullopt, "US", std::nullopt, std::nullopt);
           },
       .method = "GET",
       .route = "/me/numbers/available",
       .url = "/me/numbers/available?country=US",
       .query = QueryParameters{{"country", "US"}},
       .reply = available,
       .result = available},
      {.name = "searchAvailableNumbers leaves out an empty pattern",
       .call = [](ApiClient& a) { return a.searchAvailableNumbers("555", "US", std::nullopt, ""); },
       .method = "GET",
       .route = "/me/numbers/available",
       .url = "/me/numbers/available?country=US&contains=555",
       .query = QueryParameters{{"country", "US"}, {"contains", "555"}},
       .reply = available,
       .result = available},
      {.name = "searchAvailableNumbers sends an empty country",
       .call = [](ApiClient& a) { return a.searchAvailableNumbers("", "", "", std::nullopt); },
       .method = "GET",
       .route = "/me/numbers/available",
       .url = "/me/numbers/available?country=",
       .query = QueryParameters{{"country", ""}},
       .reply = available,
       .result = available},
      {.name = "searchAvailableNumbers sends every pattern in order",
       .call = [](ApiClient& a) { return a.searchAvailableNumbers("55", "US", "0100", "+1415"); },
       .method = "GET",
       .route = "/me/numbers/available",
       .url = "/me/numbers/available?country=US&starts_with=%2B1415&ends_with=0100&contains=55",
       .query =
           QueryParameters{
               {"country", "US"}, {"starts_with", "+1415"}, {"ends_with", "0100"}, {"contains", "55"}},
       .reply = available,
       .result = available},
  };
  for (const EndpointCase& row : rows) expectCase(row);
}

// A lone ".." goes as "%2E%2E", and dots beside an encoded "/" stay inside their segment.
TEST_F(NumbersEndpointsTest, ADotDotNumberLeavesTheClientAsData) {
  signIn();
  const SentUrlCase cases[] = {
      {"deleting the number ..", [](ApiClient& a) { return noResult(a.deleteRegisteredNumber("..")); },
       "/me/numbers/%2E%2E"},
      {"making .. the primary number", [](ApiClient& a) { return noResult(a.setPrimaryNumber("..")); },
       "/me/numbers/%2E%2E/primary"},
      {"making ../add the primary number",
       [](ApiClient& a) { return noResult(a.setPrimaryNumber("../add")); }, "/me/numbers/..%2Fadd/primary"},
  };
  for (const SentUrlCase& one : cases) expectSentAsData(one);
}

// The number search reads the service's cool-down code from the failure, so the failure keeps its answer.
TEST_F(NumbersEndpointsTest, AServiceRefusalReachesTheCallerWithItsAnswer) {
  signIn();
  const std::optional<engine::http::HttpError> error =
      httpErrorOf("GET", "/me/numbers/available",
                  replyJson({{"code", "number_search_cooldown"}, {"error", "Please wait a moment"}}, 429),
                  api->searchAvailableNumbers(std::nullopt, "US", std::nullopt, std::nullopt));
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->statusCode(), 429);
  EXPECT_EQ(error->message(), "Please wait a moment");
  ASSERT_TRUE(error->response().has_value());
  EXPECT_EQ(error->response()->json().value("code", ""), "number_search_cooldown");
}

TEST_F(NumbersEndpointsTest, AnAnswerOfAnotherJsonTypeFailsWithATypeError) {
  signIn();
  const WrongAnswerCase cases[] = {
      {"an object answered with an array", [](ApiClient& a) { return a.getAINumbers(); }, "GET",
       "/me/ai-numbers", replyRaw("[{\"phone_number\": \"+15557654321\"}]"), kNotAnObject},
      {"an object answered with null",
       [](ApiClient& a) { return a.startOutboundVerification("+15551234567"); }, "POST",
       "/me/numbers/verify-outbound", replyRaw("null"), kNotAnObject},
      {"an object answered with something that is not JSON",
       [](ApiClient& a) { return a.getNumberCountries(); }, "GET", "/me/numbers/countries",
       replyRaw("countries"), kNotAnObject},
  };
  for (const WrongAnswerCase& one : cases) expectFailure<JsonTypeError>(one);
  expectCase({.name = "no answer ignores any body",
              .call = [](ApiClient& a) { return noResult(a.sendVerificationCode("+15551234567")); },
              .method = "POST",
              .route = "/me/numbers/verify",
              .url = "/me/numbers/verify",
              .answer = replyRaw("\"sent\""),
              .body = json{{"phone", "+15551234567"}}});
}

}  // namespace
}  // namespace velmora::testing
