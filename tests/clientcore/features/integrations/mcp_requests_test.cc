// The tool servers' requests and the catalogue's, which only the integrations send, against the fake service
// through the real ApiClient: the method, the URL as it left the client and the body of each, the records
// read from the answer, the answers refused, and that a server's client secret and a catalogue token never
// reach a log line.

#include "clientcore/features/integrations/api/mcp_requests.h"

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "clientcore/core/errors/contract_errors.h"
#include "tests/clientcore/core/api/endpoint_case.h"

namespace velmora::testing {
namespace {

using engine::Task;
using engine::http::HttpError;
using nlohmann::json;

// The records as the rows compare them.
json serverJson(const integrations::MCPServer& server) {
  // The tools are reduced to their count, so kServer, with its one tool, compares as id m1, name
  // Docs, tools 1. A field left out here goes unchecked by the rows.
  return {{"id", server.serverId}, {"name", server.name}, {"tools", server.lastDiscoveredTools.size()}};
}

// The task is taken by value so that it moves into this coroutine's frame; a reference to the
// caller's temporary could dangle once the coroutine suspends. The other wrappers below do the
// same.
Task<json> serverOf(Task<integrations::MCPServer> reading) {
  co_return serverJson(co_await std::move(reading));
}

Task<json> serversOf(Task<std::vector<integrations::MCPServer>> reading) {
  // Starts as an array because a default json is null, and an empty list has to equal the [] that
  // the rows expect.
  json out = json::array();
  for (const integrations::MCPServer& one : co_await std::move(reading)) out.push_back(serverJson(one));
  co_return out;
}

Task<json> catalogOf(Task<integrations::McpCatalog> reading) {
  const integrations::McpCatalog catalog = co_await std::move(reading);
  json ids = json::array();
  // Only the ids are kept, in the order read, which is enough to show which entries were accepted
  // and which were dropped.
  for (const integrations::McpCatalogProvider& one : catalog.providers) ids.push_back(one.id);
  co_return json{{"categories", catalog.categories}, {"providers", ids}};
}

Task<json> connectionOf(Task<integrations::McpCatalogConnectResult> connecting) {
  const integrations::McpCatalogConnectResult result = co_await std::move(connecting);
  // The last member is worked out by needsSignIn() and is not in the answer. In the rows below,
  // requires_oauth with an address gives true, while requires_oauth without an address gives
  // false.
  co_return json{{"server", result.serverId},
                 {"oauth", result.requiresOauth},
                 {"url", result.authorizeUrl},
                 {"signs in", result.needsSignIn()}};
}

Task<json> startOf(Task<integrations::SignInStart> starting) {
  const integrations::SignInStart start = co_await std::move(starting);
  co_return json{{"url", start.url}, {"state", start.state}};
}

class McpRequestsTest : public EndpointTest {
 protected:
  McpRequestsTest() { signIn(); }
};

// The number of braces matters to json: a list made only of pairs that begin with a text becomes
// an object, and one more pair of braces around it makes an array. So the tools here are an array
// holding one object, which the rows count as 1.
const json kServer{{"server_id", "m1"}, {"name", "Docs"}, {"last_discovered_tools", {{{"name", "search"}}}}};

TEST_F(McpRequestsTest, EachServerRequestSendsItsRouteAndReadsItsRecord) {
  const json ignored{{"ok", true}};
  // The route is the decoded path and the url is the path as sent, so they differ only for an id
  // that needs escaping: m/1 leaves as m%2F1, one segment. In the first row the entry whose
  // ServerId is the number 3 is dropped, while m2 is read from ServerId and Name, so both
  // spellings of the keys are accepted. A sign-in state of 5, a number where a text belongs, reads
  // as empty and does not fail the request.
  const EndpointCase rows[] = {
      {.name = "the servers in order, one that does not read left out",
       .call = [](ApiClient& a) { return serversOf(integrations::listMcpServers(unowned(a))); },
       .method = "GET",
       .route = "/me/mcp-servers",
       .url = "/me/mcp-servers",
       .reply = {{"servers", {kServer, {{"ServerId", 3}}, {{"ServerId", "m2"}, {"Name", "Files"}}}}},
       .result = {{{"id", "m1"}, {"name", "Docs"}, {"tools", 1}},
                  {{"id", "m2"}, {"name", "Files"}, {"tools", 0}}}},
      {.name = "no servers member at all",
       .call = [](ApiClient& a) { return serversOf(integrations::listMcpServers(unowned(a))); },
       .method = "GET",
       .route = "/me/mcp-servers",
       .url = "/me/mcp-servers",
       .reply = json::object(),
       .result = json::array()},
      {.name = "one server, the id one path segment",
       .call = [](ApiClient& a) { return serverOf(integrations::getMcpServer(unowned(a), "m/1")); },
       .method = "GET",
       .route = "/me/mcp-servers/m/1",
       .url = "/me/mcp-servers/m%2F1",
       .reply = kServer,
       .result = {{"id", "m1"}, {"name", "Docs"}, {"tools", 1}}},
      {.name = "a new server sends the form's body unchanged",
       .call =
           [](ApiClient& a) {
             // The caller builds the body and the row repeats it, so a member added, dropped or
             // renamed on the way fails the row.
             return serverOf(integrations::createMcpServer(
                 unowned(a), {{"name", "Docs"}, {"url", "https://mcp.example.com"}}));
           },
       .method = "POST",
       .route = "/me/mcp-servers",
       .url = "/me/mcp-servers",
       .reply = kServer,
       .body = json{{"name", "Docs"}, {"url", "https://mcp.example.com"}},
       .result = {{"id", "m1"}, {"name", "Docs"}, {"tools", 1}}},
      {.name = "an update sends the form's body unchanged",
       .call =
           [](ApiClient& a) {
             // The row sets no result because noResult leaves no record to compare. The answer
             // must still be an object, as the refused cases further down show.
             return noResult(integrations::updateMcpServer(unowned(a), "m1", {{"name", "Docs 2"}}));
           },
       .method = "PUT",
       .route = "/me/mcp-servers/m1",
       .url = "/me/mcp-servers/m1",
       .reply = kServer,
       .body = json{{"name", "Docs 2"}}},
      {.name = "a removal",
       .call = [](ApiClient& a) { return noResult(integrations::deleteMcpServer(unowned(a), "m1")); },
       .method = "DELETE",
       .route = "/me/mcp-servers/m1",
       .url = "/me/mcp-servers/m1",
       .reply = ignored},
      {.name = "a removal whose answer is not read",
       .call = [](ApiClient& a) { return noResult(integrations::deleteMcpServer(unowned(a), "m1")); },
       .method = "DELETE",
       .route = "/me/mcp-servers/m1",
       .url = "/me/mcp-servers/m1",
       .answer = replyRaw("[1, 2]")},
      {.name = "the scopes",
       .call =
           [](ApiClient& a) {
             return noResult(integrations::updateMcpServerScopes(unowned(a), "m1", {"read", "write"}));
           },
       .method = "PUT",
       .route = "/me/mcp-servers/m1/scopes",
       .url = "/me/mcp-servers/m1/scopes",
       .reply = ignored,
       .body = json{{"scopes", {"read", "write"}}}},
      {.name = "the start of a sign-in sends an empty object",
       .call = [](ApiClient& a) { return startOf(integrations::startMcpServerOAuth(unowned(a), "m1")); },
       .method = "POST",
       .route = "/me/mcp-servers/m1/oauth/start",
       .url = "/me/mcp-servers/m1/oauth/start",
       .reply = {{"authorize_url", "https://auth.example.com/a"}, {"state", "s1"}},
       .body = json::object(),
       .result = {{"url", "https://auth.example.com/a"}, {"state", "s1"}}},
      {.name = "a sign-in without an address reads as empty",
       .call = [](ApiClient& a) { return startOf(integrations::startMcpServerOAuth(unowned(a), "m1")); },
       .method = "POST",
       .route = "/me/mcp-servers/m1/oauth/start",
       .url = "/me/mcp-servers/m1/oauth/start",
       .reply = {{"state", 5}},
       .body = json::object(),
       .result = {{"url", ""}, {"state", ""}}},
      {.name = "the discovery of tools",
       .call = [](ApiClient& a) { return noResult(integrations::discoverMcpServerTools(unowned(a), "m1")); },
       .method = "GET",
       .route = "/me/mcp-servers/m1/tools",
       .url = "/me/mcp-servers/m1/tools",
       .reply = {{"tools", {{{"name", "search"}}}}}},
  };
  for (const EndpointCase& row : rows) expectCase(row);
}

TEST_F(McpRequestsTest, EachCatalogueRequestSendsItsRouteAndReadsItsRecord) {
  const json connected{
      {"server_id", "m9"}, {"requires_oauth", true}, {"authorize_url", "https://linear.app/o"}};
  // The entry with the numeric id 4 is dropped, but notion, which has no name, is kept: a readable
  // id is needed and a name is not. An answer without either member gives two empty arrays, not an
  // error.
  const EndpointCase rows[] = {
      {.name = "the catalogue, an entry that does not read left out",
       .call = [](ApiClient& a) { return catalogOf(integrations::getMcpCatalog(unowned(a))); },
       .method = "GET",
       .route = "/me/mcp-catalog",
       .url = "/me/mcp-catalog",
       .reply = {{"categories", {"work"}},
                 {"providers", {{{"id", "linear"}, {"name", "Linear"}}, {{"id", 4}}, {{"id", "notion"}}}}},
       .result = {{"categories", {"work"}}, {"providers", {"linear", "notion"}}}},
      {.name = "an empty catalogue",
       .call = [](ApiClient& a) { return catalogOf(integrations::getMcpCatalog(unowned(a))); },
       .method = "GET",
       .route = "/me/mcp-catalog",
       .url = "/me/mcp-catalog",
       .reply = json::object(),
       .result = {{"categories", json::array()}, {"providers", json::array()}}},
      {.name = "a connection with everything",
       .call =
           [](ApiClient& a) {
             // The token goes out as bearer_token and the map as inputs, so this row fixes the
             // names on the wire. The order of the members does not matter, since json objects
             // compare by key.
             return connectionOf(integrations::connectMcpCatalogEntry(
                 unowned(a), "linear", "bt-1", std::map<std::string, std::string>{{"workspace", "acme"}},
                 std::vector<std::string>{"issues:read"}));
           },
       .method = "POST",
       .route = "/me/mcp-catalog/linear/connect",
       .url = "/me/mcp-catalog/linear/connect",
       .reply = connected,
       .body =
           json{{"inputs", {{"workspace", "acme"}}}, {"bearer_token", "bt-1"}, {"scopes", {"issues:read"}}},
       .result = {{"server", "m9"}, {"oauth", true}, {"url", "https://linear.app/o"}, {"signs in", true}}},
      {.name = "a connection sends only a given empty scope list",
       .call =
           [](ApiClient& a) {
             // An empty token and an empty map are left out, but a given empty scope list is sent
             // as []. In the next row no list is given and the body is {}, so the two are
             // different requests: passing an empty list where none was meant adds a scopes
             // member.
             return connectionOf(integrations::connectMcpCatalogEntry(
                 unowned(a), "linear", "", std::map<std::string, std::string>{}, std::vector<std::string>{}));
           },
       .method = "POST",
       .route = "/me/mcp-catalog/linear/connect",
       .url = "/me/mcp-catalog/linear/connect",
       .reply = {{"server_id", "m9"}},
       .body = json{{"scopes", json::array()}},
       .result = {{"server", "m9"}, {"oauth", false}, {"url", ""}, {"signs in", false}}},
      {.name = "a connection with nothing sends an empty object, the id one path segment",
       .call =
           [](ApiClient& a) { return connectionOf(integrations::connectMcpCatalogEntry(unowned(a), "a b")); },
       .method = "POST",
       .route = "/me/mcp-catalog/a b/connect",
       .url = "/me/mcp-catalog/a%20b/connect",
       .reply = {{"server_id", "m9"}, {"requires_oauth", true}},
       .body = json::object(),
       .result = {{"server", "m9"}, {"oauth", true}, {"url", ""}, {"signs in", false}}},
  };
  for (const EndpointCase& row : rows) expectCase(row);
}

// A lone ".." goes as "%2E%2E", and dots beside an encoded "/" stay inside their segment.
TEST_F(McpRequestsTest, ADotDotIdentifierLeavesTheClientAsData) {
  // A bare ".." is a dot segment, which URL resolution removes together with the segment before
  // it: /me/mcp-servers/.. would turn into /me/, and the catalogue's path into /me/connect. The
  // expected URLs keep the identifier inside its own segment, so the request stays on the route it
  // was meant for.
  const SentUrlCase cases[] = {
      {"a server id that climbs twice",
       [](ApiClient& a) {
         return noResult(integrations::updateMcpServer(unowned(a), "../..", json::object()));
       },
       "/me/mcp-servers/..%2F.."},
      {"a server id that is ..",
       [](ApiClient& a) { return noResult(integrations::deleteMcpServer(unowned(a), "..")); },
       "/me/mcp-servers/%2E%2E"},
      {"a catalogue id that is ..",
       [](ApiClient& a) { return connectionOf(integrations::connectMcpCatalogEntry(unowned(a), "..")); },
       "/me/mcp-catalog/%2E%2E/connect"},
  };
  for (const SentUrlCase& one : cases) expectSentAsData(one);
}

TEST_F(McpRequestsTest, AnAnswerOfAnotherTypeIsRefused) {
  // These answers arrive without an HTTP error but are not the object that the read expects, and
  // an empty body counts as such too. The update and the discovery are refused as well, though
  // noResult drops what they return; only the removal accepts another type, as its row with [1, 2]
  // shows.
  const WrongAnswerCase cases[] = {
      {"the servers answered with an array",
       [](ApiClient& a) { return serversOf(integrations::listMcpServers(unowned(a))); }, "GET",
       "/me/mcp-servers", replyJson(json::array()), kNotAnObject},
      {"one server answered with a text",
       [](ApiClient& a) { return serverOf(integrations::getMcpServer(unowned(a), "m1")); }, "GET",
       "/me/mcp-servers/m1", replyJson("m1"), kNotAnObject},
      {"an update answered with an empty body",
       [](ApiClient& a) { return noResult(integrations::updateMcpServer(unowned(a), "m1", json::object())); },
       "PUT", "/me/mcp-servers/m1", replyEmpty(), kNotAnObject},
      {"a sign-in's start answered with an array",
       [](ApiClient& a) { return startOf(integrations::startMcpServerOAuth(unowned(a), "m1")); }, "POST",
       "/me/mcp-servers/m1/oauth/start", replyJson(json::array()), kNotAnObject},
      {"the discovery answered with a number",
       [](ApiClient& a) { return noResult(integrations::discoverMcpServerTools(unowned(a), "m1")); }, "GET",
       "/me/mcp-servers/m1/tools", replyJson(3), kNotAnObject},
      {"the catalogue answered with an array",
       [](ApiClient& a) { return catalogOf(integrations::getMcpCatalog(unowned(a))); }, "GET",
       "/me/mcp-catalog", replyJson(json::array()), kNotAnObject},
      {"a connection answered with a text",
       [](ApiClient& a) { return connectionOf(integrations::connectMcpCatalogEntry(unowned(a), "linear")); },
       "POST", "/me/mcp-catalog/linear/connect", replyJson("ok"), kNotAnObject},
  };
  for (const WrongAnswerCase& one : cases) expectFailure<JsonTypeError>(one);
  // A list member of the wrong type fails the read; a server of the wrong shape fails its own read.
  EXPECT_NE(failureOf("GET", "/me/mcp-servers", replyJson({{"servers", "none"}}),
                      serversOf(integrations::listMcpServers(api))),
            nullptr);
  // Asked for alone, a server whose id is a number fails the read, because there is nothing else
  // to return. In a list the same mistake costs only that entry, as the row with ServerId 3 shows.
  EXPECT_NE(failureOf("GET", "/me/mcp-servers/m1", replyJson({{"server_id", 7}}),
                      serverOf(integrations::getMcpServer(api, "m1"))),
            nullptr);
  // A refusal by the service stays an HttpError that carries its status, apart from the
  // JsonTypeError of an answer that came through with the wrong type.
  const std::optional<HttpError> refused =
      httpErrorOf("POST", "/me/mcp-catalog/linear/connect", replyJson({{"code", "invalid_token"}}, 400),
                  connectionOf(integrations::connectMcpCatalogEntry(api, "linear", "bad")));
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->statusCode(), 400);
}

TEST_F(McpRequestsTest, SecretsInRequestsAndAnswersNeverReachALogLine) {
  // Neither value occurs elsewhere in this test's data, so a match in the log can come only from a
  // request or an answer that carried it.
  const std::vector<std::string> secrets{"cs_0z9y8x7w6v5u", "bt_5t4r3e2w1q0p"};
  service.onPost("/api/v1/me/mcp-servers", [&](const RecordedRequest&, FakeReply& reply) {
    // The service sends the client secret back, so the logging of the answer is put to the test as
    // well as that of the request.
    reply.json({{"server_id", "m1"}, {"oauth", {{"client_secret", secrets[0]}}}});
  });
  // The service refuses the connection: the error path logs too.
  service.onPost("/api/v1/me/mcp-catalog/linear/connect", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"code", "invalid_token"}, {"error", "The token was refused"}}, 400);
  });

  // The secret goes out nested under oauth, so hiding only the top-level members of a logged body
  // would not be enough to pass.
  EXPECT_EQ(runUntilDone(integrations::createMcpServer(
                             api, {{"name", "Docs"}, {"oauth", {{"client_secret", secrets[0]}}}}))
                .serverId,
            "m1");
  // The token travels in the body of a request that fails, which covers the error path. The cast
  // drops the result, since only the exception matters.
  EXPECT_THROW((void)runUntilDone(integrations::connectMcpCatalogEntry(api, "linear", secrets[1])),
               HttpError);

  // Both kinds of line must be there before their content means anything: with an empty log the
  // search for the secrets would find nothing and pass without having tested the logging.
  ASSERT_TRUE(logged("API Request"));
  ASSERT_TRUE(logged("API Error"));
  for (const std::string& secret : secrets) EXPECT_FALSE(logged(secret)) << secret;
}

}  // namespace
}  // namespace velmora::testing
