// The assistant tool choice, contact and SMS operations of ApiClient against the fake service.

#include <gtest/gtest.h>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/passkey_info.h"
#include "clientcore/core/utils/uuid.h"
#include "tests/clientcore/core/api/endpoint_case.h"

namespace velmora::testing {
namespace {

using engine::Task;
using nlohmann::json;

class AssistantEndpointsTest : public EndpointTest {
 protected:
  AssistantEndpointsTest() { signIn(); }
};

json toJson(const std::vector<MCPServerSelection>& selections) {
  json out = json::array();
  for (const MCPServerSelection& one : selections) out.push_back(one.toJson());
  return out;
}

const json kQuote{{"service", "sms"},
                  {"estimated_credits", 4},
                  {"minimum_required_credits", 3},
                  {"price_version", "2025-01"},
                  {"expires_at", "2099-01-01T00:00:00Z"}};

json quoteWith(const std::string& member, json value) {
  json quote = kQuote;
  quote[member] = std::move(value);
  return quote;
}

TEST_F(AssistantEndpointsTest, EachOperationSendsItsRequestAndUnwrapsTheAnswer) {
  const json selection{{"server_id", "s1"}, {"enabled_tool_names", {"*"}}, {"alias_prefix", "crm"}};
  const json contact{{"id", "C-1"}, {"first_name", "Ada"}};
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
      {.name = "getSMSConversations",
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.getSMSConversations(); },
       .method = "GET",
       .route = "/me/sms",
       .url = "/me/sms",
       .reply = {{"threads", json::array()}},
       .result = {{"threads", json::array()}}},
      {.name = "getSMSMessages encodes the peer as one segment",
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.getSMSMessages("+4930123", "m9"); },
       .method = "GET",
       .route = "/me/sms/+4930123",
       .url = "/me/sms/%2B4930123?limit=50&cursor=m9",
       .reply = {{"messages", json::array()}},
       .result = {{"messages", json::array()}}},
      {.name = "getSMSMessages without a cursor",
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.getSMSMessages("+4930123"); },
       .method = "GET",
       .route = "/me/sms/+4930123",
       .url = "/me/sms/%2B4930123?limit=50",
       .reply = {{"messages", json::array()}},
       .result = {{"messages", json::array()}}},
      {.name = "sendSMS carries the request id as the idempotency key",
       .call = [](ApiClient& api) -> Task<json> {
         co_return co_await api.sendSMS("Hello", "+4930111", "req-1", "+4930222");
       },
       .method = "POST",
       .route = "/me/sms",
       .url = "/me/sms",
       .reply = {{"message_id", "M-1"}},
       .body = json{{"to", "+4930222"}, {"body", "Hello"}, {"from", "+4930111"}},
       .headers = {{"Idempotency-Key", "req-1"}},
       .result = {{"message_id", "M-1"}}},
      {.name = "getSMSQuote",
       .call = [](ApiClient& api) -> Task<json> {
         co_return co_await api.getSMSQuote("+4930111", "Hi", "+4930222");
       },
       .method = "POST",
       .route = "/me/billing/quote",
       .url = "/me/billing/quote",
       .reply = kQuote,
       .body = json{{"service", "sms"}, {"from", "+4930111"}, {"to", "+4930222"}, {"text", "Hi"}},
       .result = kQuote},
      {.name = "getSMSQuote with an empty code is a quote",
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.getSMSQuote("a", "b", "c"); },
       .method = "POST",
       .route = "/me/billing/quote",
       .url = "/me/billing/quote",
       .reply = quoteWith("code", ""),
       .body = json{{"service", "sms"}, {"from", "a"}, {"to", "c"}, {"text", "b"}},
       .result = quoteWith("code", "")},
      {.name = "getSMSQuote returns a 402 refusal instead of failing",
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.getSMSQuote("a", "b", "c"); },
       .method = "POST",
       .route = "/me/billing/quote",
       .url = "/me/billing/quote",
       .answer = replyJson({{"code", "insufficient_credits"}, {"error", "Top up"}, {"limit", 3}}, 402),
       .body = json{{"service", "sms"}, {"from", "a"}, {"to", "c"}, {"text", "b"}},
       .result = {{"code", "insufficient_credits"}, {"error", "Top up"}, {"limit", 3}}},
      {.name = "getSMSRequestResult encodes the request id",
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.getSMSRequestResult("r 1"); },
       .method = "GET",
       .route = "/me/sms/requests/r 1",
       .url = "/me/sms/requests/r%201",
       .reply = {{"status", "sent"}},
       .result = {{"status", "sent"}}},
  };
  for (const EndpointCase& row : rows) expectCase(row);
}

TEST_F(AssistantEndpointsTest, AQuoteThatIsNotCurrentAndConsistentIsRefused) {
  struct Case {
    std::string name;
    json answer;
  };
  json withoutPrice = kQuote;
  withoutPrice.erase("price_version");
  json belowMinimum = quoteWith("estimated_credits", 3);
  belowMinimum["minimum_required_credits"] = 4;
  json nullCodeAndExpiry = quoteWith("code", nullptr);
  nullCodeAndExpiry["expires_at"] = nullptr;
  const std::vector<Case> cases{
      {"expired", quoteWith("expires_at", "2000-01-01T00:00:00Z")},
      {"estimate below the minimum", belowMinimum},
      {"a real estimate", quoteWith("estimated_credits", 3.0)},
      {"a real minimum", quoteWith("minimum_required_credits", 1.0)},
      {"another service", quoteWith("service", "call")},
      {"no price version", withoutPrice},
      {"an empty price version", quoteWith("price_version", "")},
      {"an unreadable expiry", quoteWith("expires_at", "soon")},
      {"a null code and a null expiry", nullCodeAndExpiry},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(messageIf<FormatError>(failureOf("POST", "/me/billing/quote", replyJson(row.answer),
                                               api->getSMSQuote("a", "b", "c"))),
              "Unconfirmed SMS quote");
  }
}

TEST_F(AssistantEndpointsTest, AnAnswerOfAnotherTypeFailsWithATypeError) {
  const EndpointCall quote = [](ApiClient& api) { return api.getSMSQuote("a", "b", "c"); };
  const EndpointCall tools = [](ApiClient& api) -> Task<json> {
    co_return toJson(co_await api.getAssistantMcpTools());
  };
  const WrongAnswerCase cases[] = {
      {"a quote answered with an array", quote, "POST", "/me/billing/quote", replyJson(json::array({kQuote})),
       kNotAnObject},
      // An expiry that is present but not a text is a type error, not a refused quote.
      {"a quote with a number as its expiry", quote, "POST", "/me/billing/quote",
       replyJson(quoteWith("expires_at", 4102444800)), "The answer is not a JSON text"},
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

TEST_F(AssistantEndpointsTest, ASelectionKeepsTextInstructionsOnlyAndWritesWhatItHolds) {
  const json read{{"server_id", "s"}, {"tool_instructions", {{"a", "when asked"}, {"b", 3}}}};
  const MCPServerSelection selection = engine::JsonReader(read).get<MCPServerSelection>();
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

TEST_F(AssistantEndpointsTest, SendSMSWithoutAnIdUsesAFreshKeyAndRefusesABadOneBeforeSending) {
  service.onPost("/api/v1/me/sms",
                 [](const RecordedRequest&, FakeReply& reply) { reply.json(json::object()); });
  runUntilDone(api->sendSMS("a", "b", std::nullopt, "c"));
  runUntilDone(api->sendSMS("a", "b", std::nullopt, "c"));
  ASSERT_EQ(service.requests().size(), 2u);
  const std::string first = service.requests()[0].headers.get("Idempotency-Key").value_or("");
  EXPECT_TRUE(utils::isCanonicalUuidV4(first)) << first;
  EXPECT_NE(service.requests()[1].headers.get("Idempotency-Key"), first);

  for (const std::string& bad :
       {std::string(129, 'a'), std::string(), std::string("a b"), std::string("a/b")}) {
    SCOPED_TRACE(bad);
    try {
      runUntilDone(api->sendSMS("a", "b", bad, "c"));
      ADD_FAILURE() << "sendSMS did not fail";
    } catch (const ArgumentError& error) {
      EXPECT_STREQ(error.what(), "Invalid request ID");
    }
  }
  EXPECT_EQ(service.requests().size(), 2u);
}

}  // namespace
}  // namespace velmora::testing
