// The receptionist agent, integration, MCP, API key and OAuth grant operations of ApiClient against the fake
// service: what each one sends (method, the full URL with its encoded segments, query, body), how it unwraps
// the answer, the one 404 that is an answer, and that the secrets these requests carry never reach a log
// line.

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
using engine::http::HttpError;
using engine::http::QueryParameters;
using nlohmann::json;

Task<json> noAnswer(Task<void> call) {
  co_await std::move(call);
  co_return nullptr;
}

Task<json> asJson(Task<std::string> call) { co_return json(co_await std::move(call)); }

Task<json> asJson(Task<std::optional<json>> call) {
  std::optional<json> result = co_await std::move(call);
  co_return result ? *result : json("nothing");
}

using Call = std::function<Task<json>(ApiClient&)>;

// No query, no body.
const QueryParameters kNoQuery;
const std::optional<json> kNoBody;

struct EndpointCase {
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

class ReceptionistEndpointsTest : public ApiClientTest {
 protected:
  void expectSends(const EndpointCase& row) {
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
      {"listInboundAgents", "GET", "/me/inbound-agents", kNoQuery, kNoBody, agents, agents,
       [](ApiClient& a) { return a.listInboundAgents(); }},
      {"getInboundAgent", "GET", "/me/inbound-agents/a1", kNoQuery, kNoBody, kAgent, kAgent,
       [](ApiClient& a) { return a.getInboundAgent("a1"); }},
      {"getInboundAgent keeps a hostile id in its segment", "GET", "/me/inbound-agents/x%2Fy%3Fz%2Bw%23v",
       kNoQuery, kNoBody, kAgent, kAgent, [](ApiClient& a) { return a.getInboundAgent("x/y?z+w#v"); },
       "/me/inbound-agents/x/y?z+w#v"},
      {"getInboundAgentByDID encodes the number", "GET", "/me/inbound-agents/by-did/%2B15551234567", kNoQuery,
       kNoBody, kAgent, kAgent, [](ApiClient& a) { return asJson(a.getInboundAgentByDID("+15551234567")); },
       "/me/inbound-agents/by-did/+15551234567"},
      {"updateInboundAgent sends the map unchanged", "PUT", "/me/inbound-agents/a1", kNoQuery,
       json{{"name", "Desk"}, {"hours", {{"mon", "9-5"}}}}, kAgent, kAgent,
       [](ApiClient& a) {
         return a.updateInboundAgent("a1", {{"name", "Desk"}, {"hours", {{"mon", "9-5"}}}});
       }},
      {"setInboundAgentEnabled", "PATCH", "/me/inbound-agents/a1/enabled", kNoQuery, json{{"enabled", false}},
       ignored, nullptr, [](ApiClient& a) { return noAnswer(a.setInboundAgentEnabled("a1", false)); }},
      {"deleteInboundAgent", "DELETE", "/me/inbound-agents/a1", kNoQuery, kNoBody, ignored, nullptr,
       [](ApiClient& a) { return noAnswer(a.deleteInboundAgent("a1")); }},
      {"regenerateInboundAgentWebhookSecret", "POST", "/me/inbound-agents/a1/regenerate-webhook-secret",
       kNoQuery, kNoBody, json{{"secret", "whsec_1"}}, "whsec_1",
       [](ApiClient& a) { return asJson(a.regenerateInboundAgentWebhookSecret("a1")); }},
      {"listInboundAgentTemplates without a category", "GET", "/me/inbound-agent-templates", kNoQuery,
       kNoBody, templates, templates, [](ApiClient& a) { return a.listInboundAgentTemplates(std::nullopt); }},
      {"listInboundAgentTemplates sends an empty category", "GET", "/me/inbound-agent-templates",
       QueryParameters{{"category", ""}}, kNoBody, templates, templates,
       [](ApiClient& a) { return a.listInboundAgentTemplates(""); }},
      {"listInboundAgentTemplates with a category", "GET", "/me/inbound-agent-templates",
       QueryParameters{{"category", "dental & care"}}, kNoBody, templates, templates,
       [](ApiClient& a) { return a.listInboundAgentTemplates("dental & care"); }},
      {"cloneInboundAgentTemplate", "POST", "/me/inbound-agent-templates/t1/clone", kNoQuery,
       json{{"did_phone_e164", "+15551234567"}, {"business_name", "Acme Dental"}}, kAgent, kAgent,
       [](ApiClient& a) { return a.cloneInboundAgentTemplate("t1", "Acme Dental", "+15551234567"); }},
      {"cloneInboundAgentTemplate leaves out an empty business name", "POST",
       "/me/inbound-agent-templates/t1/clone", kNoQuery, json{{"did_phone_e164", "+15551234567"}}, kAgent,
       kAgent, [](ApiClient& a) { return a.cloneInboundAgentTemplate("t1", "", "+15551234567"); }},

      // Integrations.
      {"getGoogleAuthUrl", "GET", "/me/google/auth", kNoQuery, kNoBody, link, link,
       [](ApiClient& a) { return a.getGoogleAuthUrl(); }},
      {"disconnectGoogle", "POST", "/me/google/disconnect", kNoQuery, kNoBody, settings, settings,
       [](ApiClient& a) { return a.disconnectGoogle(); }},
      {"updateGoogleSettings with every setting", "PUT", "/me/google/settings", kNoQuery,
       json{{"sync_google_calendar_to_velmora", true},
            {"sync_velmora_calendar_to_google", false},
            {"gmail_read_enabled", true},
            {"gmail_send_enabled", false},
            {"sync_google_tasks_to_velmora", true},
            {"sync_velmora_to_google_tasks", false}},
       settings, settings,
       [](ApiClient& a) {
         return a.updateGoogleSettings({.gmailRead = true,
                                        .gmailSend = false,
                                        .syncCalendarFromGoogle = true,
                                        .syncCalendarToGoogle = false,
                                        .syncGoogleTasksToVelmora = true,
                                        .syncVelmoraToGoogleTasks = false});
       }},
      {"updateGoogleSettings with only gmailSend", "PUT", "/me/google/settings", kNoQuery,
       json{{"gmail_send_enabled", true}}, settings, settings,
       [](ApiClient& a) { return a.updateGoogleSettings({.gmailSend = true}); }},
      {"updateGoogleSettings with nothing sends an empty object", "PUT", "/me/google/settings", kNoQuery,
       json::object(), settings, settings, [](ApiClient& a) { return a.updateGoogleSettings({}); }},
      {"getOutlookAuthUrl", "GET", "/me/outlook/auth", kNoQuery, kNoBody, link, link,
       [](ApiClient& a) { return a.getOutlookAuthUrl(); }},
      {"disconnectOutlook", "POST", "/me/outlook/disconnect", kNoQuery, kNoBody, settings, settings,
       [](ApiClient& a) { return a.disconnectOutlook(); }},
      {"updateOutlookSettings with every setting", "PUT", "/me/outlook/settings", kNoQuery,
       json{{"sync_outlook_calendar_to_velmora", false},
            {"sync_velmora_calendar_to_outlook", true},
            {"mail_read_enabled", true},
            {"mail_send_enabled", true},
            {"sync_todo_to_velmora", true},
            {"sync_velmora_to_todo", false},
            {"onenote_save_conversations_enabled", true},
            {"onenote_read_enabled", false}},
       settings, settings,
       [](ApiClient& a) {
         return a.updateOutlookSettings({.mailRead = true,
                                         .mailSend = true,
                                         .oneNoteReadEnabled = false,
                                         .oneNoteSaveConversationsEnabled = true,
                                         .syncCalendarFromOutlook = false,
                                         .syncCalendarToOutlook = true,
                                         .syncVelmoraToTodo = false,
                                         .syncTodoToVelmora = true});
       }},
      {"updateOutlookSettings sends a given false", "PUT", "/me/outlook/settings", kNoQuery,
       json{{"sync_todo_to_velmora", false}}, settings, settings,
       [](ApiClient& a) { return a.updateOutlookSettings({.syncTodoToVelmora = false}); }},
      {"getNotionAuthUrl", "GET", "/me/notion/auth", kNoQuery, kNoBody, link, link,
       [](ApiClient& a) { return a.getNotionAuthUrl(); }},
      {"disconnectNotion", "POST", "/me/notion/disconnect", kNoQuery, kNoBody, settings, settings,
       [](ApiClient& a) { return a.disconnectNotion(); }},
      {"updateNotionSettings", "PUT", "/me/notion/settings", kNoQuery,
       json{{"save_conversations_enabled", true}, {"read_enabled", false}}, settings, settings,
       [](ApiClient& a) {
         return a.updateNotionSettings({.readEnabled = false, .saveConversationsEnabled = true});
       }},
      {"updateNotionSettings with nothing sends an empty object", "PUT", "/me/notion/settings", kNoQuery,
       json::object(), settings, settings, [](ApiClient& a) { return a.updateNotionSettings({}); }},
      {"completeIntegrationOAuth", "POST", "/me/integrations/oauth/complete", kNoQuery,
       json{{"state", state}, {"code", "code-1"}}, ignored, nullptr,
       [state](ApiClient& a) { return noAnswer(a.completeIntegrationOAuth(state, "code-1")); }},

      // MCP servers, catalogue and tools.
      {"listMCPServers", "GET", "/me/mcp-servers", kNoQuery, kNoBody, servers, servers,
       [](ApiClient& a) { return a.listMCPServers(); }},
      {"getMCPServer", "GET", "/me/mcp-servers/m1", kNoQuery, kNoBody, server, server,
       [](ApiClient& a) { return a.getMCPServer("m1"); }},
      {"createMCPServer sends the map unchanged", "POST", "/me/mcp-servers", kNoQuery,
       json{{"name", "Docs"}, {"url", "https://mcp.example.com"}}, server, server,
       [](ApiClient& a) {
         return a.createMCPServer({{"name", "Docs"}, {"url", "https://mcp.example.com"}});
       }},
      {"updateMCPServer sends the map unchanged", "PUT", "/me/mcp-servers/m1", kNoQuery,
       json{{"name", "Docs 2"}}, server, server,
       [](ApiClient& a) {
         return a.updateMCPServer("m1", {{"name", "Docs 2"}});
       }},
      {"deleteMCPServer", "DELETE", "/me/mcp-servers/m1", kNoQuery, kNoBody, ignored, nullptr,
       [](ApiClient& a) { return noAnswer(a.deleteMCPServer("m1")); }},
      {"updateMCPServerScopes", "PUT", "/me/mcp-servers/m1/scopes", kNoQuery,
       json{{"scopes", {"read", "write"}}}, ignored, nullptr,
       [](ApiClient& a) {
         return noAnswer(a.updateMCPServerScopes("m1", {"read", "write"}));
       }},
      {"startMCPServerOAuth sends an empty object", "POST", "/me/mcp-servers/m1/oauth/start", kNoQuery,
       json::object(), link, link, [](ApiClient& a) { return a.startMCPServerOAuth("m1"); }},
      {"discoverMCPServerTools", "GET", "/me/mcp-servers/m1/tools", kNoQuery, kNoBody, tools, tools,
       [](ApiClient& a) { return a.discoverMCPServerTools("m1"); }},
      {"getMcpCatalog", "GET", "/me/mcp-catalog", kNoQuery, kNoBody, json{{"entries", json::array()}},
       json{{"entries", json::array()}}, [](ApiClient& a) { return a.getMcpCatalog(); }},
      {"connectMcpCatalog with everything", "POST", "/me/mcp-catalog/linear/connect", kNoQuery,
       json{{"inputs", {{"workspace", "acme"}}}, {"bearer_token", "bt-1"}, {"scopes", {"issues:read"}}},
       server, server,
       [](ApiClient& a) {
         return a.connectMcpCatalog("linear", "bt-1",
                                    std::map<std::string, std::string>{{"workspace", "acme"}},
                                    std::vector<std::string>{"issues:read"});
       }},
      {"connectMcpCatalog sends only a given empty scope list", "POST", "/me/mcp-catalog/linear/connect",
       kNoQuery, json{{"scopes", json::array()}}, server, server,
       [](ApiClient& a) {
         return a.connectMcpCatalog("linear", "", std::map<std::string, std::string>{},
                                    std::vector<std::string>{});
       }},
      {"connectMcpCatalog with nothing sends an empty object", "POST", "/me/mcp-catalog/linear/connect",
       kNoQuery, json::object(), server, server, [](ApiClient& a) { return a.connectMcpCatalog("linear"); }},
      {"getMcpTools", "GET", "/me/mcp-tools", kNoQuery, kNoBody, tools, tools,
       [](ApiClient& a) { return a.getMcpTools(); }},

      // API keys and OAuth grants.
      {"listAPIKeys", "GET", "/auth/api-keys", kNoQuery, kNoBody, keys, keys,
       [](ApiClient& a) { return a.listAPIKeys(); }},
      {"createAPIKey without an expiry", "POST", "/auth/api-keys", kNoQuery,
       json{{"name", "CI"}, {"scopes", {"calls:read"}}}, key, key,
       [](ApiClient& a) { return a.createAPIKey(0, "CI", {"calls:read"}); }},
      {"createAPIKey with an expiry", "POST", "/auth/api-keys", kNoQuery,
       json{{"name", "CI"}, {"scopes", json::array()}, {"expires_in_days", 30}}, key, key,
       [](ApiClient& a) { return a.createAPIKey(30, "CI", {}); }},
      {"createAPIKey leaves out a negative expiry", "POST", "/auth/api-keys", kNoQuery,
       json{{"name", "CI"}, {"scopes", json::array()}}, key, key,
       [](ApiClient& a) { return a.createAPIKey(-1, "CI", {}); }},
      {"updateAPIKey", "PATCH", "/auth/api-keys/k1", kNoQuery,
       json{{"scope_edit", {{"expected", {"calls:read"}}, {"scopes", {"calls:read", "jobs:write"}}}}},
       json{{"id", "k1"}}, json{{"id", "k1"}},
       [](ApiClient& a) {
         return a.updateAPIKey("k1", std::vector<std::string>{"calls:read"}, {"calls:read", "jobs:write"});
       }},
      {"updateAPIKey without expected scopes sends null", "PATCH", "/auth/api-keys/k1", kNoQuery,
       json{{"scope_edit", {{"expected", nullptr}, {"scopes", json::array()}}}}, json{{"id", "k1"}},
       json{{"id", "k1"}}, [](ApiClient& a) { return a.updateAPIKey("k1", std::nullopt, {}); }},
      {"deleteAPIKey", "DELETE", "/auth/api-keys/k1", kNoQuery, kNoBody, ignored, nullptr,
       [](ApiClient& a) { return noAnswer(a.deleteAPIKey("k1")); }},
      {"listOAuthGrants", "GET", "/auth/oauth-grants", kNoQuery, kNoBody, grants, grants,
       [](ApiClient& a) { return a.listOAuthGrants(); }},
      {"revokeOAuthGrant encodes the client id", "DELETE", "/auth/oauth-grants/app.example.com%2F1", kNoQuery,
       kNoBody, ignored, nullptr,
       [](ApiClient& a) { return noAnswer(a.revokeOAuthGrant("app.example.com/1")); },
       "/auth/oauth-grants/app.example.com/1"},
  };
  for (const EndpointCase& row : rows) expectSends(row);
}

// The fake service's server refuses a path that decodes to a ".." segment, so only the URL that left the
// client is checked: a lone ".." goes as "%2E%2E", and dots beside an encoded "/" stay inside their segment.
TEST_F(ReceptionistEndpointsTest, ADotDotIdentifierLeavesTheClientAsData) {
  signIn();
  struct Case {
    std::string path;
    Call call;
  };
  const std::vector<Case> cases{
      {"/me/inbound-agents/%2E%2E", [](ApiClient& a) { return a.getInboundAgent(".."); }},
      {"/me/mcp-servers/..%2F..", [](ApiClient& a) { return a.updateMCPServer("../..", json::object()); }},
      {"/auth/api-keys/%2E%2E", [](ApiClient& a) { return noAnswer(a.deleteAPIKey("..")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    sent.clear();
    EXPECT_THROW((void)runUntilDone(c.call(*api)), HttpError);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.front().url(), apiUrl(c.path));
  }
}

TEST_F(ReceptionistEndpointsTest, TheAgentOfANumberIsNothingOnlyWhenTheServiceAnswers404) {
  signIn();
  struct Case {
    const char* name;
    std::function<void(FakeReply&)> reply;
    bool nothing;
    std::optional<int> failureStatus;
  };
  const std::vector<Case> cases{
      {"404 is no agent",
       [](FakeReply& r) {
         r.json({{"code", "not_found"}, {"error", "No agent"}}, 404);
       },
       true, std::nullopt},
      {"404 without a body is no agent", [](FakeReply& r) { r.status(404); }, true, std::nullopt},
      {"500 stays a failure",
       [](FakeReply& r) {
         r.json({{"error", "Broken"}}, 500);
       },
       false, 500},
      {"410 stays a failure", [](FakeReply& r) { r.status(410); }, false, 410},
      {"a dropped connection has no response and stays a failure", [](FakeReply& r) { r.drop(); }, false,
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    service.onGet("/api/v1/me/inbound-agents/by-did/+15551234567",
                  [&c](const RecordedRequest&, FakeReply& reply) { c.reply(reply); });
    if (c.nothing) {
      EXPECT_EQ(runUntilDone(api->getInboundAgentByDID("+15551234567")), std::nullopt);
      continue;
    }
    try {
      (void)runUntilDone(api->getInboundAgentByDID("+15551234567"));
      ADD_FAILURE() << "no failure";
    } catch (const HttpError& error) {
      EXPECT_EQ(error.statusCode(), c.failureStatus);
    }
  }
}

TEST_F(ReceptionistEndpointsTest, TheWebhookSecretIsEmptyWhenAbsentAndATextOtherwise) {
  signIn();
  struct Case {
    const char* name;
    json answer;
    std::optional<std::string> secret;  // nullopt: JsonTypeError
  };
  const std::vector<Case> cases{
      {"absent", json{{"other", 1}}, ""},
      {"null", json{{"secret", nullptr}}, ""},
      {"empty", json{{"secret", ""}}, ""},
      {"a text", json{{"secret", "whsec_9"}}, "whsec_9"},
      {"a number", json{{"secret", 9}}, std::nullopt},
      {"an object", json{{"secret", {{"value", "x"}}}}, std::nullopt},
      {"not an object", json::array({"whsec_9"}), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const json answer = c.answer;
    service.onPost("/api/v1/me/inbound-agents/a1/regenerate-webhook-secret",
                   [answer](const RecordedRequest&, FakeReply& reply) { reply.json(answer); });
    if (c.secret) {
      EXPECT_EQ(runUntilDone(api->regenerateInboundAgentWebhookSecret("a1")), *c.secret);
    } else {
      EXPECT_THROW((void)runUntilDone(api->regenerateInboundAgentWebhookSecret("a1")), JsonTypeError);
    }
  }
}

TEST_F(ReceptionistEndpointsTest, AnAnswerOfAnotherJsonTypeFailsWithATypeError) {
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
      {"an object answered with an array", "GET", "/me/inbound-agents",
       [](ApiClient& a) { return a.listInboundAgents(); }, "[]", true},
      {"an object answered with a text", "GET", "/me/mcp-tools", [](ApiClient& a) { return a.getMcpTools(); },
       "\"tools\"", true},
      {"an object answered with an empty body", "GET", "/auth/api-keys",
       [](ApiClient& a) { return a.listAPIKeys(); }, "", true},
      {"an object or nothing answered with an array", "GET", "/me/inbound-agents/by-did/5551234567",
       [](ApiClient& a) { return asJson(a.getInboundAgentByDID("5551234567")); }, "[1]", true},
      {"no answer ignores any body", "DELETE", "/me/mcp-servers/m1",
       [](ApiClient& a) { return noAnswer(a.deleteMCPServer("m1")); }, "[1, 2]", false},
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

TEST_F(ReceptionistEndpointsTest, SecretsInRequestsAndAnswersNeverReachALogLine) {
  signIn();
  const std::vector<std::string> secrets{"vk_live_9f8e7d6c5b4a", "whsec_1a2b3c4d5e6f", "cs_0z9y8x7w6v5u",
                                         "bt_5t4r3e2w1q0p"};
  service.onPost("/api/v1/auth/api-keys", [&](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"key", secrets[0]}, {"name", "CI"}});
  });
  service.onPost("/api/v1/me/inbound-agents/a1/regenerate-webhook-secret",
                 [&](const RecordedRequest&, FakeReply& reply) {
                   reply.json({{"secret", secrets[1]}});
                 });
  service.onPost("/api/v1/me/mcp-servers", [&](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"id", "m1"}, {"oauth", {{"client_secret", secrets[2]}}}});
  });
  // The service refuses the connection: the error path logs too.
  service.onPost("/api/v1/me/mcp-catalog/linear/connect", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"code", "invalid_token"}, {"error", "The token was refused"}}, 400);
  });

  EXPECT_EQ(runUntilDone(api->createAPIKey(30, "CI", {"calls:read"})).at("key"), secrets[0]);
  EXPECT_EQ(runUntilDone(api->regenerateInboundAgentWebhookSecret("a1")), secrets[1]);
  (void)runUntilDone(api->createMCPServer({{"name", "Docs"}, {"oauth", {{"client_secret", secrets[2]}}}}));
  EXPECT_THROW((void)runUntilDone(api->connectMcpCatalog("linear", secrets[3])), HttpError);

  ASSERT_TRUE(logged("API Request"));
  ASSERT_TRUE(logged("API Error"));
  for (const std::string& secret : secrets) EXPECT_FALSE(logged(secret)) << secret;
}

}  // namespace
}  // namespace velmora::testing
