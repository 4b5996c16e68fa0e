// The registered numbers' list, the AI number and the rental country operations of ApiClient against the
// fake service: what each one sends (method, the full URL, query, body) and how it unwraps the answer.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/errors/contract_errors.h"
#include "tests/clientcore/core/api/endpoint_case.h"

namespace velmora::testing {
namespace {

using nlohmann::json;

// Adds no sign-in of its own, so each test calls signIn() before its first request.
class NumbersEndpointsTest : public EndpointTest {};

// Each row expects the reply back whole, with its `numbers` or `countries` member still around the
// list: taking the list out is left to the caller.
TEST_F(NumbersEndpointsTest, EachOperationSendsItsRequestAndUnwrapsTheAnswer) {
  signIn();
  // The explicit json::array matters: in nlohmann's brace syntax a list of pairs that start with a
  // string becomes an object, so the braces alone could lose the list around a single entry.
  const json numbers{{"numbers", json::array({{{"phone", "+15551234567"}, {"primary", true}}})}};
  const json aiNumbers{{"numbers", json::array({{{"phone_number", "+15557654321"}}})}};
  const json countries{{"countries", json::array({{{"code", "US"}}})}};
  const json ignored{{"ok", true}};

  const std::vector<EndpointCase> rows{
      {.name = "getRegisteredNumbers",
       .call = [](ApiClient& a) { return a.getRegisteredNumbers(); },
       .method = "GET",
       .route = "/me/numbers",
       .url = "/me/numbers",
       .reply = numbers,
       .result = numbers},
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
  };
  for (const EndpointCase& row : rows) expectCase(row);
}

TEST_F(NumbersEndpointsTest, AnAnswerOfAnotherJsonTypeFailsWithATypeError) {
  signIn();
  // The first answer is valid JSON of the wrong type, the second is bare text without quotes and
  // so not JSON at all. Both have to end in the same JsonTypeError with the same message, so a
  // caller needs to handle one failure only.
  const WrongAnswerCase cases[] = {
      {"an object answered with an array", [](ApiClient& a) { return a.getAINumbers(); }, "GET",
       "/me/ai-numbers", replyRaw("[{\"phone_number\": \"+15557654321\"}]"), kNotAnObject},
      {"an object answered with something that is not JSON",
       [](ApiClient& a) { return a.getNumberCountries(); }, "GET", "/me/numbers/countries",
       replyRaw("countries"), kNotAnObject},
  };
  for (const WrongAnswerCase& one : cases) expectFailure<JsonTypeError>(one);
}

}  // namespace
}  // namespace velmora::testing
