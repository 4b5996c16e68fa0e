// The assistant tool choice and contact operations of ApiClient against the fake service.

#include <gtest/gtest.h>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/account/passkey_info.h"
#include "tests/clientcore/core/api/endpoint_case.h"

namespace velmora::testing {
namespace {

using engine::Task;
using nlohmann::json;

// Drives the assistant tool-choice and contact calls of a real client against the loopback
// service, using tables of rows that expectCase and expectFailure work through. A row names the
// call, the method and path the service answers on, the URL that must be sent, and the JSON the
// call must return. The tool choice comes back as typed selections, so toJson turns it into JSON
// before a row can compare it, while the contact calls already return JSON. The second test feeds
// wrongly typed answers to the same kind of call, and the last one leaves the network out and
// reads and writes a selection directly.
class AssistantEndpointsTest : public EndpointTest {
 protected:
  // GoogleTest builds a new fixture for each test, so the token is stored again before each test
  // body and no row has to sign in itself.
  AssistantEndpointsTest() { signIn(); }
};

json toJson(const std::vector<MCPServerSelection>& selections) {
  // A default json is null, so an empty list of selections would not equal the [] that the rows
  // without any selection expect.
  json out = json::array();
  for (const MCPServerSelection& one : selections) out.push_back(one.toJson());
  return out;
}

TEST_F(AssistantEndpointsTest, EachOperationSendsItsRequestAndUnwrapsTheAnswer) {
  // A braced list becomes an object only when each element is a pair that starts with a text.
  // {"*"} holds a single text, so it becomes the array ["*"].
  const json selection{{"server_id", "s1"}, {"enabled_tool_names", {"*"}}, {"alias_prefix", "crm"}};
  const json contact{{"id", "C-1"}, {"first_name", "Ada"}};
  // The route is the decoded path the service matches, while the url is the encoded text as sent.
  // They part as soon as something needs escaping: the id x/y?z+w is matched as it stands but must
  // leave as x%2Fy%3Fz%2Bw, which a check of the decoded path alone could not tell from an id that
  // spilled into further segments.
  const std::vector<EndpointCase> rows{
      {.name = "getAssistantMcpTools skips elements that are not objects",
       .call = [](ApiClient& api) -> Task<json> { co_return toJson(co_await api.getAssistantMcpTools()); },
       .method = "GET",
       .route = "/me/assistant/mcp-tools",
       .url = "/me/assistant/mcp-tools",
       .reply = {{"mcp_server_selections", json::array({"text", selection})}},
       .result = json::array({selection})},
      {.name = "getAssistantMcpTools with an empty answer",
       .call = [](ApiClient& api) -> Task<json> { co_return toJson(co_await api.getAssistantMcpTools()); },
       .method = "GET",
       .route = "/me/assistant/mcp-tools",
       .url = "/me/assistant/mcp-tools",
       .answer = replyEmpty(),
       .result = json::array()},
      {.name = "getAssistantMcpTools without the member",
       .call = [](ApiClient& api) -> Task<json> { co_return toJson(co_await api.getAssistantMcpTools()); },
       .method = "GET",
       .route = "/me/assistant/mcp-tools",
       .url = "/me/assistant/mcp-tools",
       .reply = {{"other", 1}},
       .result = json::array()},
      {.name = "getContacts, a first page",
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.getContacts(500); },
       .method = "GET",
       .route = "/me/contacts",
       .url = "/me/contacts?limit=500",
       .reply = {{"contacts", json::array()}},
       .result = {{"contacts", json::array()}}},
      {.name = "getContacts with a cursor and a time in UTC",
       .call = [](ApiClient& api) -> Task<json> {
         // The offset makes the row prove the conversion: 12:00 at +02:00 is 10:00 in UTC, sent
         // with milliseconds, a Z and each colon as %3A.
         const auto since = *parseIsoTimestamp("2025-06-01T12:00:00+02:00");
         co_return co_await api.getContacts(1, "c/2", since);
       },
       .method = "GET",
       .route = "/me/contacts",
       .url = "/me/contacts?limit=1&cursor=c%2F2&updated_since=2025-06-01T10%3A00%3A00.000Z",
       .reply = {{"contacts", json::array()}},
       .result = {{"contacts", json::array()}}},
      {.name = "getContact keeps a hostile id inside its one segment",
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.getContact("x/y?z+w"); },
       .method = "GET",
       .route = "/me/contacts/x/y?z+w",
       .url = "/me/contacts/x%2Fy%3Fz%2Bw",
       .reply = contact,
       .result = contact},
      {.name = "createContact with an empty last name, no phone and no e-mail sends the first name only",
       .call = [](ApiClient& api) -> Task<json> {
         // An absent value and an empty text both leave their member out. The first name is the
         // exception: the next row passes it empty and still expects first_name in the body.
         co_return co_await api.createContact(std::nullopt, "Ada", "", std::nullopt);
       },
       .method = "POST",
       .route = "/me/contacts",
       .url = "/me/contacts",
       .answer = replyJson(contact, 201),
       .body = json{{"first_name", "Ada"}},
       .result = contact},
      {.name = "createContact with empty phone and e-mail texts leaves them out too",
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.createContact("", "", "", ""); },
       .method = "POST",
       .route = "/me/contacts",
       .url = "/me/contacts",
       .answer = replyJson(contact, 201),
       .body = json{{"first_name", ""}},
       .result = contact},
      {.name = "updateContact sends the whole contact body",
       .call = [](ApiClient& api) -> Task<json> {
         // The arguments are all plain texts, so swapped ones would still compile; the nested body
         // below catches that. The labels mobile and personal are not passed in, the client adds
         // them.
         co_return co_await api.updateContact("C-1", "ada@example.org", "Ada", "Lovelace", "+4930123");
       },
       .method = "PUT",
       .route = "/me/contacts/C-1",
       .url = "/me/contacts/C-1",
       .reply = contact,
       .body = json{{"first_name", "Ada"},
                    {"last_name", "Lovelace"},
                    {"phone_number", {{"number", "+4930123"}, {"label", "mobile"}}},
                    {"email", {{"address", "ada@example.org"}, {"label", "personal"}}}},
       .result = contact},
      {.name = "deleteContact",
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.deleteContact("C-1"); },
       .method = "DELETE",
       .route = "/me/contacts/C-1",
       .url = "/me/contacts/C-1",
       .reply = {{"deleted", true}},
       .result = {{"deleted", true}}},
  };
  // Three rows share the tool route with different answers, so each row needs its own answer in
  // place before its call.
  for (const EndpointCase& row : rows) expectCase(row);
}

TEST_F(AssistantEndpointsTest, AnAnswerOfAnotherTypeFailsWithATypeError) {
  // The lambda captures nothing, so the coroutine does not depend on the lambda object staying
  // alive. When the client's read throws, toJson is never reached.
  const EndpointCall tools = [](ApiClient& api) -> Task<json> {
    co_return toJson(co_await api.getAssistantMcpTools());
  };
  // The expected text tells where the wrong type sits: an array as the whole answer is not an
  // object, while the text "s1" under mcp_server_selections is not an array. A missing member is
  // no error, as the first test shows.
  const WrongAnswerCase cases[] = {
      {"a contact answered with an array", [](ApiClient& api) { return api.getContact("C-1"); }, "GET",
       "/me/contacts/C-1", replyJson(json::array()), kNotAnObject},
      {"the tool choice answered with an array", tools, "GET", "/me/assistant/mcp-tools",
       replyJson(json::array()), kNotAnObject},
      {"the tool choice with a text as its list", tools, "GET", "/me/assistant/mcp-tools",
       replyJson({{"mcp_server_selections", "s1"}}), kNotAnArray},
  };
  for (const WrongAnswerCase& one : cases) expectFailure<JsonTypeError>(one);
  // A selection with a member of the wrong type fails the read with its path.
  expectFailure<engine::JsonDecodeError>(
      {"a selection with a number as its server id", tools, "GET", "/me/assistant/mcp-tools",
       replyJson({{"mcp_server_selections", json::array({{{"server_id", 5}}})}}),
       "$.mcp_server_selections[0].server_id: expected a string, found a number"});
}

// Instructions are filtered entry by entry: b holds 3 and is dropped, a stays. If
// tool_instructions is itself an array, the whole read fails instead. Writing leaves out members
// that hold nothing, except server_id, which is written even when empty.
TEST_F(AssistantEndpointsTest, ASelectionKeepsTextInstructionsOnlyAndWritesWhatItHolds) {
  const json read{{"server_id", "s"}, {"tool_instructions", {{"a", "when asked"}, {"b", 3}}}};
  const MCPServerSelection selection = engine::JsonReader(read).get<MCPServerSelection>();
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(selection.toolInstructions, (std::map<std::string, std::string>{{"a", "when asked"}}));
  EXPECT_EQ(selection.toJson(), (json{{"server_id", "s"}, {"tool_instructions", {{"a", "when asked"}}}}));

  const json full{{"server_id", "s1"},
                  {"enabled_tool_names", {"*"}},
                  {"alias_prefix", "crm"},
                  {"tool_instructions", {{"lookup", "for orders"}}}};
  EXPECT_EQ(engine::JsonReader(full).get<MCPServerSelection>().toJson(), full);
  EXPECT_EQ(engine::JsonReader(json::object()).get<MCPServerSelection>().toJson(), (json{{"server_id", ""}}));
  EXPECT_THROW(engine::JsonReader(json{{"tool_instructions", json::array()}}).get<MCPServerSelection>(),
               engine::JsonDecodeError);
}

}  // namespace
}  // namespace velmora::testing
