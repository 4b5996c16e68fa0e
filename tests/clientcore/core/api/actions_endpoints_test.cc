// The action, event, category and calendar list operations of ApiClient against the fake service.

#include <gtest/gtest.h>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/errors/contract_errors.h"
#include "tests/clientcore/core/api/endpoint_case.h"

namespace velmora::testing {
namespace {

using engine::Task;
using nlohmann::json;

class ActionsEndpointsTest : public EndpointTest {
 protected:
  // Signs in while the fixture is built, so the tests can send at once; without a token ApiClient
  // blocks paths such as /me/profile.
  ActionsEndpointsTest() { signIn(); }
};

TEST_F(ActionsEndpointsTest, EachOperationSendsItsRequestAndUnwrapsTheAnswer) {
  // Stands in the reply and in the expected list of getCalendars, so a calendar that is kept must
  // also keep all its members.
  const json calendar{{"name", "Work"}, {"color", "#ff0000"}};
  // Rows with .reply give JSON, those with .answer a whole reply, needed here for an empty one and
  // for plain text. getAction and getEvent turn an answer that is not an object into {} instead of
  // failing. The two lists differ in strictness: getCategories returns ["sales", 7] untouched,
  // while getCalendars drops "text" and 3, so four elements become two.
  const std::vector<EndpointCase> rows{
      {.name = "getAction",
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.getAction("A-1"); },
       .method = "GET",
       .route = "/me/actions/A-1",
       .url = "/me/actions/A-1",
       .reply = {{"id", "A-1"}, {"type", "action"}},
       .result = {{"id", "A-1"}, {"type", "action"}}},
      {.name = "getAction keeps a hostile id inside its one segment",
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.getAction("x/y?z+w"); },
       .method = "GET",
       .route = "/me/actions/x/y?z+w",
       .url = "/me/actions/x%2Fy%3Fz%2Bw",
       .reply = {{"id", "x"}},
       .result = {{"id", "x"}}},
      {.name = "getAction with an array answer gives an empty object",
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.getAction("A-2"); },
       .method = "GET",
       .route = "/me/actions/A-2",
       .url = "/me/actions/A-2",
       .reply = json::array({1, 2}),
       .result = json::object()},
      {.name = "getEvent with an empty answer gives an empty object",
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.getEvent("E-1"); },
       .method = "GET",
       .route = "/me/events/E-1",
       .url = "/me/events/E-1",
       .answer = replyEmpty(),
       .result = json::object()},
      {.name = "getEvent with a text answer gives an empty object",
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.getEvent("E-2"); },
       .method = "GET",
       .route = "/me/events/E-2",
       .url = "/me/events/E-2",
       .answer = replyRaw("not json", "text/plain"),
       .result = json::object()},
      {.name = "getCategories passes the list on undecoded",
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.getCategories(); },
       .method = "GET",
       .route = "/me/categories",
       .url = "/me/categories",
       .reply = json::array({"sales", 7}),
       .result = json::array({"sales", 7})},
      {.name = "getCalendars keeps the objects only, in order",
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.getCalendars(); },
       .method = "GET",
       .route = "/me/calendars",
       .url = "/me/calendars",
       .reply = json::array({"text", 3, calendar, {{"name", "Home"}}}),
       .result = json::array({calendar, {{"name", "Home"}}})},
  };
  for (const EndpointCase& row : rows) expectCase(row);
}

// Only the list operations stand here, since getAction and getEvent answer a wrong type with an
// empty object. For a list the wrong outer type is an error, although wrong elements inside
// getCalendars' array are merely skipped.
TEST_F(ActionsEndpointsTest, AnAnswerOfAnotherTypeFailsWithATypeError) {
  // The first reply does hold an array, under "categories", but the list is expected at the top of
  // the answer and is not looked for inside an object.
  const WrongAnswerCase cases[] = {
      {"categories answered with an object", [](ApiClient& api) { return api.getCategories(); }, "GET",
       "/me/categories", replyJson({{"categories", json::array()}}), kNotAnArray},
      {"calendars answered with an object", [](ApiClient& api) { return api.getCalendars(); }, "GET",
       "/me/calendars", replyJson({{"a", 1}}), kNotAnArray},
  };
  for (const WrongAnswerCase& one : cases) expectFailure<JsonTypeError>(one);
}

}  // namespace
}  // namespace velmora::testing
