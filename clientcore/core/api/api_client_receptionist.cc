// The endpoint operations of ApiClient for the receptionist agents and their templates, the Google, Outlook
// and Notion integrations, MCP servers, the MCP catalogue and tools, API keys and OAuth grants.
//
// Several of these requests and answers carry secrets: a new API key, an agent's webhook secret, an MCP
// server's client secret or a catalogue entry's bearer token. Nothing here logs, and the client's own hooks
// log only the method, the telemetry form of the path and the status, so none of them reaches a log line.

#include <optional>
#include <string>
#include <utility>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/errors/contract_errors.h"

namespace velmora {

namespace http = engine::http;

namespace {

void putIfGiven(nlohmann::json& body, const char* name, const std::optional<bool>& value) {
  if (value) body[name] = *value;
}

}  // namespace

// --- Receptionist agents and templates ------------------------------------------------------------------

engine::Task<nlohmann::json> ApiClient::listInboundAgents() {
  co_return object(co_await send("GET", "/me/inbound-agents"));
}

engine::Task<nlohmann::json> ApiClient::getInboundAgent(std::string agentId) {
  co_return object(co_await send("GET", "/me/inbound-agents/" + segment(agentId)));
}

engine::Task<std::optional<nlohmann::json>> ApiClient::getInboundAgentByDID(std::string phoneNumber) {
  std::optional<http::HttpResponse> response;
  try {
    response = co_await send("GET", "/me/inbound-agents/by-did/" + segment(phoneNumber));
  } catch (const http::HttpError& error) {
    // Only the service's "no agent for this number" is an answer; a failure without a response (a
    // cancellation, a lost connection) or any other status stays a failure.
    if (error.statusCode() != 404) throw;
  }
  if (!response) co_return std::nullopt;
  co_return object(*response);
}

engine::Task<nlohmann::json> ApiClient::updateInboundAgent(std::string agentId, nlohmann::json agent) {
  co_return object(co_await send("PUT", "/me/inbound-agents/" + segment(agentId), std::move(agent)));
}

engine::Task<void> ApiClient::setInboundAgentEnabled(std::string agentId, bool enabled) {
  nlohmann::json body{{"enabled", enabled}};
  co_await send("PATCH", "/me/inbound-agents/" + segment(agentId) + "/enabled", std::move(body));
}

engine::Task<void> ApiClient::deleteInboundAgent(std::string agentId) {
  co_await send("DELETE", "/me/inbound-agents/" + segment(agentId));
}

engine::Task<std::string> ApiClient::regenerateInboundAgentWebhookSecret(std::string agentId) {
  const nlohmann::json answer =
      object(co_await send("POST", "/me/inbound-agents/" + segment(agentId) + "/regenerate-webhook-secret"));
  const auto secret = answer.find("secret");
  if (secret == answer.end() || secret->is_null()) co_return std::string();
  if (!secret->is_string()) throw JsonTypeError("a JSON string");
  co_return secret->get<std::string>();
}

engine::Task<nlohmann::json> ApiClient::listInboundAgentTemplates(std::optional<std::string> category) {
  http::HttpOptions options;
  if (category) options.query.emplace_back("category", std::move(*category));
  co_return object(co_await send("GET", "/me/inbound-agent-templates", {}, std::move(options)));
}

engine::Task<nlohmann::json> ApiClient::cloneInboundAgentTemplate(std::string templateId,
                                                                  std::string businessName,
                                                                  std::string didPhoneE164) {
  nlohmann::json body{{"did_phone_e164", std::move(didPhoneE164)}};
  if (!businessName.empty()) body["business_name"] = std::move(businessName);
  co_return object(co_await send("POST", "/me/inbound-agent-templates/" + segment(templateId) + "/clone",
                                 std::move(body)));
}

// --- Integrations -----------------------------------------------------------------------------------------

engine::Task<nlohmann::json> ApiClient::getGoogleAuthUrl() {
  co_return object(co_await send("GET", "/me/google/auth"));
}

engine::Task<nlohmann::json> ApiClient::disconnectGoogle() {
  co_return object(co_await send("POST", "/me/google/disconnect"));
}

engine::Task<nlohmann::json> ApiClient::updateGoogleSettings(GoogleSettingsUpdate settings) {
  nlohmann::json body = nlohmann::json::object();
  putIfGiven(body, "sync_google_calendar_to_velmora", settings.syncCalendarFromGoogle);
  putIfGiven(body, "sync_velmora_calendar_to_google", settings.syncCalendarToGoogle);
  putIfGiven(body, "gmail_read_enabled", settings.gmailRead);
  putIfGiven(body, "gmail_send_enabled", settings.gmailSend);
  putIfGiven(body, "sync_google_tasks_to_velmora", settings.syncGoogleTasksToVelmora);
  putIfGiven(body, "sync_velmora_to_google_tasks", settings.syncVelmoraToGoogleTasks);
  co_return object(co_await send("PUT", "/me/google/settings", std::move(body)));
}

engine::Task<nlohmann::json> ApiClient::getOutlookAuthUrl() {
  co_return object(co_await send("GET", "/me/outlook/auth"));
}

engine::Task<nlohmann::json> ApiClient::disconnectOutlook() {
  co_return object(co_await send("POST", "/me/outlook/disconnect"));
}

engine::Task<nlohmann::json> ApiClient::updateOutlookSettings(OutlookSettingsUpdate settings) {
  nlohmann::json body = nlohmann::json::object();
  putIfGiven(body, "sync_outlook_calendar_to_velmora", settings.syncCalendarFromOutlook);
  putIfGiven(body, "sync_velmora_calendar_to_outlook", settings.syncCalendarToOutlook);
  putIfGiven(body, "mail_read_enabled", settings.mailRead);
  putIfGiven(body, "mail_send_enabled", settings.mailSend);
  putIfGiven(body, "sync_todo_to_velmora", settings.syncTodoToVelmora);
  putIfGiven(body, "sync_velmora_to_todo", settings.syncVelmoraToTodo);
  putIfGiven(body, "onenote_save_conversations_enabled", settings.oneNoteSaveConversationsEnabled);
  putIfGiven(body, "onenote_read_enabled", settings.oneNoteReadEnabled);
  co_return object(co_await send("PUT", "/me/outlook/settings", std::move(body)));
}

engine::Task<nlohmann::json> ApiClient::getNotionAuthUrl() {
  co_return object(co_await send("GET", "/me/notion/auth"));
}

engine::Task<nlohmann::json> ApiClient::disconnectNotion() {
  co_return object(co_await send("POST", "/me/notion/disconnect"));
}

engine::Task<nlohmann::json> ApiClient::updateNotionSettings(NotionSettingsUpdate settings) {
  nlohmann::json body = nlohmann::json::object();
  putIfGiven(body, "save_conversations_enabled", settings.saveConversationsEnabled);
  putIfGiven(body, "read_enabled", settings.readEnabled);
  co_return object(co_await send("PUT", "/me/notion/settings", std::move(body)));
}

engine::Task<void> ApiClient::completeIntegrationOAuth(std::string state, std::string code) {
  nlohmann::json body{{"state", std::move(state)}, {"code", std::move(code)}};
  co_await send("POST", "/me/integrations/oauth/complete", std::move(body));
}

// --- MCP servers, catalogue and tools ---------------------------------------------------------------------

engine::Task<nlohmann::json> ApiClient::listMCPServers() {
  co_return object(co_await send("GET", "/me/mcp-servers"));
}

engine::Task<nlohmann::json> ApiClient::getMCPServer(std::string serverId) {
  co_return object(co_await send("GET", "/me/mcp-servers/" + segment(serverId)));
}

engine::Task<nlohmann::json> ApiClient::createMCPServer(nlohmann::json server) {
  co_return object(co_await send("POST", "/me/mcp-servers", std::move(server)));
}

engine::Task<nlohmann::json> ApiClient::updateMCPServer(std::string serverId, nlohmann::json server) {
  co_return object(co_await send("PUT", "/me/mcp-servers/" + segment(serverId), std::move(server)));
}

engine::Task<void> ApiClient::deleteMCPServer(std::string serverId) {
  co_await send("DELETE", "/me/mcp-servers/" + segment(serverId));
}

engine::Task<void> ApiClient::updateMCPServerScopes(std::string serverId, std::vector<std::string> scopes) {
  nlohmann::json body{{"scopes", std::move(scopes)}};
  co_await send("PUT", "/me/mcp-servers/" + segment(serverId) + "/scopes", std::move(body));
}

engine::Task<nlohmann::json> ApiClient::startMCPServerOAuth(std::string serverId) {
  co_return object(co_await send("POST", "/me/mcp-servers/" + segment(serverId) + "/oauth/start",
                                 nlohmann::json::object()));
}

engine::Task<nlohmann::json> ApiClient::discoverMCPServerTools(std::string serverId) {
  co_return object(co_await send("GET", "/me/mcp-servers/" + segment(serverId) + "/tools"));
}

engine::Task<nlohmann::json> ApiClient::getMcpCatalog() {
  co_return object(co_await send("GET", "/me/mcp-catalog"));
}

engine::Task<nlohmann::json> ApiClient::connectMcpCatalog(
    std::string entryId, std::optional<std::string> bearerToken,
    std::optional<std::map<std::string, std::string>> inputs,
    std::optional<std::vector<std::string>> scopes) {
  nlohmann::json body = nlohmann::json::object();
  if (inputs && !inputs->empty()) body["inputs"] = std::move(*inputs);
  if (bearerToken && !bearerToken->empty()) body["bearer_token"] = std::move(*bearerToken);
  if (scopes) body["scopes"] = std::move(*scopes);
  co_return object(
      co_await send("POST", "/me/mcp-catalog/" + segment(entryId) + "/connect", std::move(body)));
}

engine::Task<nlohmann::json> ApiClient::getMcpTools() {
  co_return object(co_await send("GET", "/me/mcp-tools"));
}

// --- API keys and OAuth grants ----------------------------------------------------------------------------

engine::Task<nlohmann::json> ApiClient::listAPIKeys() {
  co_return object(co_await send("GET", "/auth/api-keys"));
}

engine::Task<nlohmann::json> ApiClient::createAPIKey(int expiresInDays, std::string name,
                                                     std::vector<std::string> scopes) {
  nlohmann::json body{{"name", std::move(name)}, {"scopes", std::move(scopes)}};
  if (expiresInDays > 0) body["expires_in_days"] = expiresInDays;
  co_return object(co_await send("POST", "/auth/api-keys", std::move(body)));
}

engine::Task<nlohmann::json> ApiClient::updateAPIKey(std::string keyId,
                                                     std::optional<std::vector<std::string>> expectedScopes,
                                                     std::vector<std::string> scopes) {
  nlohmann::json edit{{"expected", expectedScopes ? nlohmann::json(std::move(*expectedScopes)) : nullptr},
                      {"scopes", std::move(scopes)}};
  nlohmann::json body{{"scope_edit", std::move(edit)}};
  co_return object(co_await send("PATCH", "/auth/api-keys/" + segment(keyId), std::move(body)));
}

engine::Task<void> ApiClient::deleteAPIKey(std::string keyId) {
  co_await send("DELETE", "/auth/api-keys/" + segment(keyId));
}

engine::Task<nlohmann::json> ApiClient::listOAuthGrants() {
  co_return object(co_await send("GET", "/auth/oauth-grants"));
}

engine::Task<void> ApiClient::revokeOAuthGrant(std::string clientId) {
  co_await send("DELETE", "/auth/oauth-grants/" + segment(clientId));
}

}  // namespace velmora
