// The receptionist list, integration, MCP, API key and OAuth grant operations of ApiClient against the fake
// service: what each one sends (method, the full URL with its encoded segments, query, body), how it unwraps
// the answer, and that the secrets these requests carry never reach a log line (one receptionist's requests
// are tested with the receptionist feature: receptionist_requests_test.cc).

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/errors/contract_errors.h"
#include "tests/clientcore/core/api/endpoint_case.h"

namespace velmora::testing {
namespace {

using engine::Task;
using engine::http::HttpError;
using engine::http::QueryParameters;
using nlohmann::json;

class ReceptionistEndpointsTest : public EndpointTest {};

const json kAgent{{"id", "a1"}, {"name", "Front desk"}};

TEST_F(ReceptionistEndpointsTest, EachOperationSendsItsRequestAndUnwrapsTheAnswer) {
  signIn();
  const json agents{{"agents", json::array({kAgent})}};
  const json templates{{"templates", json::array({{{"id", "t1"}}})}};
  const json link{{"auth_url", "https://accounts.example.com/o"}, {"state", "s1"}};
  const json settings{{"connected", true}};
  const json server{{"id", "m1"}, {"name", "Docs"}};
  const json servers{{"servers", json::array({server})}};
  const json tools{{"tools", json::array({{{"name", "search"}}})}};
  const json keys{{"keys", json::array({{{"id", "k1"}}})}};
  const json key{{"key", "vk_1"}, {"name", "CI"}};
  const json grants{{"grants", json::array({{{"client_id", "c1"}}})}};
  const json ignored{{"ok", true}};
  const std::string state(43, 'Z');

  const std::vector<EndpointCase> rows{
      // Receptionist agents and templates.
      {.name = "listInboundAgents",
       .call = [](ApiClient& a) { return a.listInboundAgents(); },
       .method = "GET",
       .route = "/me/inbound-agents",
       .url = "/me/inbound-agents",
       .reply = agents,
       .result = agents},
      {.name = "listInboundAgentTemplates without a category",
       .call = [](ApiClient& a) { return a.listInboundAgentTemplates(std::nullopt); },
       .method = "GET",
       .route = "/me/inbound-agent-templates",
       .url = "/me/inbound-agent-templates",
       .reply = templates,
       .result = templates},
      {.name = "listInboundAgentTemplates sends an empty category",
       .call = [](ApiClient& a) { return a.listInboundAgentTemplates(""); },
       .method = "GET",
       .route = "/me/inbound-agent-templates",
       .url = "/me/inbound-agent-templates?category=",
       .query = QueryParameters{{"category", ""}},
       .reply = templates,
       .result = templates},
      {.name = "listInboundAgentTemplates with a category",
       .call = [](ApiClient& a) { return a.listInboundAgentTemplates("dental & care"); },
       .method = "GET",
       .route = "/me/inbound-agent-templates",
       .url = "/me/inbound-agent-templates?category=dental%20%26%20care",
       .query = QueryParameters{{"category", "dental & care"}},
       .reply = templates,
       .result = templates},
      // Integrations.
      {.name = "getGoogleAuthUrl",
       .call = [](ApiClient& a) { return a.getGoogleAuthUrl(); },
       .method = "GET",
       .route = "/me/google/auth",
       .url = "/me/google/auth",
       .reply = link,
       .result = link},
      {.name = "disconnectGoogle",
       .call = [](ApiClient& a) { return a.disconnectGoogle(); },
       .method = "POST",
       .route = "/me/google/disconnect",
       .url = "/me/google/disconnect",
       .reply = settings,
       .result = settings},
      {.name = "updateIntegrationSettings of Google with every setting",
       .call =
           [](ApiClient& a) {
             using S = ApiClient::IntegrationSetting;
             return a.updateIntegrationSettings(ApiClient::AccountIntegration::google,
                                                {{S::gmailRead, true},
                                                 {S::gmailSend, false},
                                                 {S::syncCalendarFromGoogle, true},
                                                 {S::syncCalendarToGoogle, false},
                                                 {S::syncGoogleTasksToVelmora, true},
                                                 {S::syncVelmoraToGoogleTasks, false}});
           },
       .method = "PUT",
       .route = "/me/google/settings",
       .url = "/me/google/settings",
       .reply = settings,
       .body = json{{"sync_google_calendar_to_velmora", true},
                    {"sync_velmora_calendar_to_google", false},
                    {"gmail_read_enabled", true},
                    {"gmail_send_enabled", false},
                    {"sync_google_tasks_to_velmora", true},
                    {"sync_velmora_to_google_tasks", false}},
       .result = settings},
      {.name = "updateIntegrationSettings of Google with only gmailSend",
       .call =
           [](ApiClient& a) {
             return a.updateIntegrationSettings(ApiClient::AccountIntegration::google,
                                                {{ApiClient::IntegrationSetting::gmailSend, true}});
           },
       .method = "PUT",
       .route = "/me/google/settings",
       .url = "/me/google/settings",
       .reply = settings,
       .body = json{{"gmail_send_enabled", true}},
       .result = settings},
      {.name = "updateIntegrationSettings of Google with nothing sends an empty object",
       .call =
           [](ApiClient& a) {
             return a.updateIntegrationSettings(ApiClient::AccountIntegration::google, {});
           },
       .method = "PUT",
       .route = "/me/google/settings",
       .url = "/me/google/settings",
       .reply = settings,
       .body = json::object(),
       .result = settings},
      {.name = "getOutlookAuthUrl",
       .call = [](ApiClient& a) { return a.getOutlookAuthUrl(); },
       .method = "GET",
       .route = "/me/outlook/auth",
       .url = "/me/outlook/auth",
       .reply = link,
       .result = link},
      {.name = "disconnectOutlook",
       .call = [](ApiClient& a) { return a.disconnectOutlook(); },
       .method = "POST",
       .route = "/me/outlook/disconnect",
       .url = "/me/outlook/disconnect",
       .reply = settings,
       .result = settings},
      {.name = "updateIntegrationSettings of Outlook with every setting",
       .call =
           [](ApiClient& a) {
             using S = ApiClient::IntegrationSetting;
             return a.updateIntegrationSettings(ApiClient::AccountIntegration::outlook,
                                                {{S::mailRead, true},
                                                 {S::mailSend, true},
                                                 {S::oneNoteReadEnabled, false},
                                                 {S::oneNoteSaveConversationsEnabled, true},
                                                 {S::syncCalendarFromOutlook, false},
                                                 {S::syncCalendarToOutlook, true},
                                                 {S::syncVelmoraToTodo, false},
                                                 {S::syncTodoToVelmora, true}});
           },
       .method = "PUT",
       .route = "/me/outlook/settings",
       .url = "/me/outlook/settings",
       .reply = settings,
       .body = json{{"sync_outlook_calendar_to_velmora", false},
                    {"sync_velmora_calendar_to_outlook", true},
                    {"mail_read_enabled", true},
                    {"mail_send_enabled", true},
                    {"sync_todo_to_velmora", true},
                    {"sync_velmora_to_todo", false},
                    {"onenote_save_conversations_enabled", true},
                    {"onenote_read_enabled", false}},
       .result = settings},
      {.name = "updateIntegrationSettings of Outlook sends a given false",
       .call =
           [](ApiClient& a) {
             return a.updateIntegrationSettings(ApiClient::AccountIntegration::outlook,
                                                {{ApiClient::IntegrationSetting::syncTodoToVelmora, false}});
           },
       .method = "PUT",
       .route = "/me/outlook/settings",
       .url = "/me/outlook/settings",
       .reply = settings,
       .body = json{{"sync_todo_to_velmora", false}},
       .result = settings},
      {.name = "getNotionAuthUrl",
       .call = [](ApiClient& a) { return a.getNotionAuthUrl(); },
       .method = "GET",
       .route = "/me/notion/auth",
       .url = "/me/notion/auth",
       .reply = link,
       .result = link},
      {.name = "disconnectNotion",
       .call = [](ApiClient& a) { return a.disconnectNotion(); },
       .method = "POST",
       .route = "/me/notion/disconnect",
       .url = "/me/notion/disconnect",
       .reply = settings,
       .result = settings},
      {.name = "updateIntegrationSettings of Notion",
       .call =
           [](ApiClient& a) {
             using S = ApiClient::IntegrationSetting;
             return a.updateIntegrationSettings(
                 ApiClient::AccountIntegration::notion,
                 {{S::readEnabled, false}, {S::saveConversationsEnabled, true}});
           },
       .method = "PUT",
       .route = "/me/notion/settings",
       .url = "/me/notion/settings",
       .reply = settings,
       .body = json{{"save_conversations_enabled", true}, {"read_enabled", false}},
       .result = settings},
      {.name = "updateIntegrationSettings of Notion with nothing sends an empty object",
       .call =
           [](ApiClient& a) {
             return a.updateIntegrationSettings(ApiClient::AccountIntegration::notion, {});
           },
       .method = "PUT",
       .route = "/me/notion/settings",
       .url = "/me/notion/settings",
       .reply = settings,
       .body = json::object(),
       .result = settings},
      {.name = "completeIntegrationOAuth",
       .call = [state](ApiClient& a) { return noResult(a.completeIntegrationOAuth(state, "code-1")); },
       .method = "POST",
       .route = "/me/integrations/oauth/complete",
       .url = "/me/integrations/oauth/complete",
       .reply = ignored,
       .body = json{{"state", state}, {"code", "code-1"}}},
      // MCP servers, catalogue and tools.
      {.name = "listMCPServers",
       .call = [](ApiClient& a) { return a.listMCPServers(); },
       .method = "GET",
       .route = "/me/mcp-servers",
       .url = "/me/mcp-servers",
       .reply = servers,
       .result = servers},
      {.name = "getMCPServer",
       .call = [](ApiClient& a) { return a.getMCPServer("m1"); },
       .method = "GET",
       .route = "/me/mcp-servers/m1",
       .url = "/me/mcp-servers/m1",
       .reply = server,
       .result = server},
      {.name = "createMCPServer sends the map unchanged",
       .call =
           [](ApiClient& a) {
             return a.createMCPServer({{"name", "Docs"}, {"url", "https://mcp.example.com"}});
           },
       .method = "POST",
       .route = "/me/mcp-servers",
       .url = "/me/mcp-servers",
       .reply = server,
       .body = json{{"name", "Docs"}, {"url", "https://mcp.example.com"}},
       .result = server},
      {.name = "updateMCPServer sends the map unchanged",
       .call =
           [](ApiClient& a) {
             return a.updateMCPServer("m1", {{"name", "Docs 2"}});
           },
       .method = "PUT",
       .route = "/me/mcp-servers/m1",
       .url = "/me/mcp-servers/m1",
       .reply = server,
       .body = json{{"name", "Docs 2"}},
       .result = server},
      {.name = "deleteMCPServer",
       .call = [](ApiClient& a) { return noResult(a.deleteMCPServer("m1")); },
       .method = "DELETE",
       .route = "/me/mcp-servers/m1",
       .url = "/me/mcp-servers/m1",
       .reply = ignored},
      {.name = "updateMCPServerScopes",
       .call =
           [](ApiClient& a) {
             return noResult(a.updateMCPServerScopes("m1", {"read", "write"}));
           },
       .method = "PUT",
       .route = "/me/mcp-servers/m1/scopes",
       .url = "/me/mcp-servers/m1/scopes",
       .reply = ignored,
       .body = json{{"scopes", {"read", "write"}}}},
      {.name = "startMCPServerOAuth sends an empty object",
       .call = [](ApiClient& a) { return a.startMCPServerOAuth("m1"); },
       .method = "POST",
       .route = "/me/mcp-servers/m1/oauth/start",
       .url = "/me/mcp-servers/m1/oauth/start",
       .reply = link,
       .body = json::object(),
       .result = link},
      {.name = "discoverMCPServerTools",
       .call = [](ApiClient& a) { return a.discoverMCPServerTools("m1"); },
       .method = "GET",
       .route = "/me/mcp-servers/m1/tools",
       .url = "/me/mcp-servers/m1/tools",
       .reply = tools,
       .result = tools},
      {.name = "getMcpCatalog",
       .call = [](ApiClient& a) { return a.getMcpCatalog(); },
       .method = "GET",
       .route = "/me/mcp-catalog",
       .url = "/me/mcp-catalog",
       .reply = json{{"entries", json::array()}},
       .result = json{{"entries", json::array()}}},
      {.name = "connectMcpCatalog with everything",
       .call =
           [](ApiClient& a) {
             return a.connectMcpCatalog("linear", "bt-1",
                                        std::map<std::string, std::string>{{"workspace", "acme"}},
                                        std::vector<std::string>{"issues:read"});
           },
       .method = "POST",
       .route = "/me/mcp-catalog/linear/connect",
       .url = "/me/mcp-catalog/linear/connect",
       .reply = server,
       .body =
           json{{"inputs", {{"workspace", "acme"}}}, {"bearer_token", "bt-1"}, {"scopes", {"issues:read"}}},
       .result = server},
      {.name = "connectMcpCatalog sends only a given empty scope list",
       .call =
           [](ApiClient& a) {
             return a.connectMcpCatalog("linear", "", std::map<std::string, std::string>{},
                                        std::vector<std::string>{});
           },
       .method = "POST",
       .route = "/me/mcp-catalog/linear/connect",
       .url = "/me/mcp-catalog/linear/connect",
       .reply = server,
       .body = json{{"scopes", json::array()}},
       .result = server},
      {.name = "connectMcpCatalog with nothing sends an empty object",
       .call = [](ApiClient& a) { return a.connectMcpCatalog("linear"); },
       .method = "POST",
       .route = "/me/mcp-catalog/linear/connect",
       .url = "/me/mcp-catalog/linear/connect",
       .reply = server,
       .body = json::object(),
       .result = server},
      {.name = "getMcpTools",
       .call = [](ApiClient& a) { return a.getMcpTools(); },
       .method = "GET",
       .route = "/me/mcp-tools",
       .url = "/me/mcp-tools",
       .reply = tools,
       .result = tools},
      // API keys and OAuth grants.
      {.name = "listAPIKeys",
       .call = [](ApiClient& a) { return a.listAPIKeys(); },
       .method = "GET",
       .route = "/auth/api-keys",
       .url = "/auth/api-keys",
       .reply = keys,
       .result = keys},
      {.name = "createAPIKey without an expiry",
       .call = [](ApiClient& a) { return a.createAPIKey(0, "CI", {"calls:read"}); },
       .method = "POST",
       .route = "/auth/api-keys",
       .url = "/auth/api-keys",
       .reply = key,
       .body = json{{"name", "CI"}, {"scopes", {"calls:read"}}},
       .result = key},
      {.name = "createAPIKey with an expiry",
       .call = [](ApiClient& a) { return a.createAPIKey(30, "CI", {}); },
       .method = "POST",
       .route = "/auth/api-keys",
       .url = "/auth/api-keys",
       .reply = key,
       .body = json{{"name", "CI"}, {"scopes", json::array()}, {"expires_in_days", 30}},
       .result = key},
      {.name = "createAPIKey leaves out a negative expiry",
       .call = [](ApiClient& a) { return a.createAPIKey(-1, "CI", {}); },
       .method = "POST",
       .route = "/auth/api-keys",
       .url = "/auth/api-keys",
       .reply = key,
       .body = json{{"name", "CI"}, {"scopes", json::array()}},
       .result = key},
      {.name = "updateAPIKey",
       .call =
           [](ApiClient& a) {
             return a.updateAPIKey("k1", std::vector<std::string>{"calls:read"},
                                   {"calls:read", "jobs:write"});
           },
       .method = "PATCH",
       .route = "/auth/api-keys/k1",
       .url = "/auth/api-keys/k1",
       .reply = json{{"id", "k1"}},
       .body = json{{"scope_edit", {{"expected", {"calls:read"}}, {"scopes", {"calls:read", "jobs:write"}}}}},
       .result = json{{"id", "k1"}}},
      {.name = "updateAPIKey without expected scopes sends null",
       .call = [](ApiClient& a) { return a.updateAPIKey("k1", std::nullopt, {}); },
       .method = "PATCH",
       .route = "/auth/api-keys/k1",
       .url = "/auth/api-keys/k1",
       .reply = json{{"id", "k1"}},
       .body = json{{"scope_edit", {{"expected", nullptr}, {"scopes", json::array()}}}},
       .result = json{{"id", "k1"}}},
      {.name = "deleteAPIKey",
       .call = [](ApiClient& a) { return noResult(a.deleteAPIKey("k1")); },
       .method = "DELETE",
       .route = "/auth/api-keys/k1",
       .url = "/auth/api-keys/k1",
       .reply = ignored},
      {.name = "listOAuthGrants",
       .call = [](ApiClient& a) { return a.listOAuthGrants(); },
       .method = "GET",
       .route = "/auth/oauth-grants",
       .url = "/auth/oauth-grants",
       .reply = grants,
       .result = grants},
      {.name = "revokeOAuthGrant encodes the client id",
       .call = [](ApiClient& a) { return noResult(a.revokeOAuthGrant("app.example.com/1")); },
       .method = "DELETE",
       .route = "/auth/oauth-grants/app.example.com/1",
       .url = "/auth/oauth-grants/app.example.com%2F1",
       .reply = ignored},
  };
  for (const EndpointCase& row : rows) expectCase(row);
}

// A lone ".." goes as "%2E%2E", and dots beside an encoded "/" stay inside their segment.
TEST_F(ReceptionistEndpointsTest, ADotDotIdentifierLeavesTheClientAsData) {
  signIn();
  const SentUrlCase cases[] = {
      {"an MCP server id that climbs twice",
       [](ApiClient& a) { return a.updateMCPServer("../..", json::object()); }, "/me/mcp-servers/..%2F.."},
      {"an API key id that is ..", [](ApiClient& a) { return noResult(a.deleteAPIKey("..")); },
       "/auth/api-keys/%2E%2E"},
  };
  for (const SentUrlCase& one : cases) expectSentAsData(one);
}

TEST_F(ReceptionistEndpointsTest, AnAnswerOfAnotherJsonTypeFailsWithATypeError) {
  signIn();
  const WrongAnswerCase cases[] = {
      {"an object answered with an array", [](ApiClient& a) { return a.listInboundAgents(); }, "GET",
       "/me/inbound-agents", replyRaw("[]"), kNotAnObject},
      {"an object answered with a text", [](ApiClient& a) { return a.getMcpTools(); }, "GET", "/me/mcp-tools",
       replyRaw("\"tools\""), kNotAnObject},
      {"an object answered with an empty body", [](ApiClient& a) { return a.listAPIKeys(); }, "GET",
       "/auth/api-keys", replyRaw(""), kNotAnObject},
  };
  for (const WrongAnswerCase& one : cases) expectFailure<JsonTypeError>(one);
  expectCase({.name = "no answer ignores any body",
              .call = [](ApiClient& a) { return noResult(a.deleteMCPServer("m1")); },
              .method = "DELETE",
              .route = "/me/mcp-servers/m1",
              .url = "/me/mcp-servers/m1",
              .answer = replyRaw("[1, 2]")});
}

TEST_F(ReceptionistEndpointsTest, SecretsInRequestsAndAnswersNeverReachALogLine) {
  signIn();
  const std::vector<std::string> secrets{"vk_live_9f8e7d6c5b4a", "cs_0z9y8x7w6v5u", "bt_5t4r3e2w1q0p"};
  service.onPost("/api/v1/auth/api-keys", [&](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"key", secrets[0]}, {"name", "CI"}});
  });
  service.onPost("/api/v1/me/mcp-servers", [&](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"id", "m1"}, {"oauth", {{"client_secret", secrets[1]}}}});
  });
  // The service refuses the connection: the error path logs too.
  service.onPost("/api/v1/me/mcp-catalog/linear/connect", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"code", "invalid_token"}, {"error", "The token was refused"}}, 400);
  });

  EXPECT_EQ(runUntilDone(api->createAPIKey(30, "CI", {"calls:read"})).at("key"), secrets[0]);
  (void)runUntilDone(api->createMCPServer({{"name", "Docs"}, {"oauth", {{"client_secret", secrets[1]}}}}));
  EXPECT_THROW((void)runUntilDone(api->connectMcpCatalog("linear", secrets[2])), HttpError);

  ASSERT_TRUE(logged("API Request"));
  ASSERT_TRUE(logged("API Error"));
  for (const std::string& secret : secrets) EXPECT_FALSE(logged(secret)) << secret;
}

}  // namespace
}  // namespace velmora::testing
