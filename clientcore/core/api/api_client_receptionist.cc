// The endpoint operations of ApiClient for the list of receptionist agents and their templates, the Google,
// Outlook and Notion integrations, MCP servers, the MCP catalogue and tools, API keys and OAuth grants (one
// receptionist's requests are the receptionist feature's: features/receptionist/api).
//
// Several of these requests and answers carry secrets: a new API key, an MCP
// server's client secret or a catalogue entry's bearer token. Nothing here logs, and the client's own hooks
// log only the method, the telemetry form of the path and the status, so none of them reaches a log line.

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/errors/contract_errors.h"

namespace velmora {

namespace http = engine::http;

// --- Receptionist agents and templates ------------------------------------------------------------------

engine::Task<nlohmann::json> ApiClient::listInboundAgents() {
  co_return object(co_await send("GET", "/me/inbound-agents"));
}

// The category filter is sent only when set; a set but empty category still goes into the query.
engine::Task<nlohmann::json> ApiClient::listInboundAgentTemplates(std::optional<std::string> category) {
  http::HttpOptions options;
  if (category) options.query.emplace_back("category", std::move(*category));
  co_return object(co_await send("GET", "/me/inbound-agent-templates", {}, std::move(options)));
}

// --- Integrations -----------------------------------------------------------------------------------------

namespace {

using Setting = ApiClient::IntegrationSetting;
using Integration = ApiClient::AccountIntegration;

// Ties a setting to the one integration that owns it and to the member name it has in the settings
// request.
struct SettingRow {
  Setting setting;
  Integration integration;
  std::string_view key;
};

// The single source for integrationOf, settingKey and updateIntegrationSettings. A new setting
// needs a row here, or rowOf throws for it. The keys are the names sent to the service, so
// changing one changes the request.
constexpr SettingRow kSettings[] = {
    {Setting::syncCalendarFromGoogle, Integration::google, "sync_google_calendar_to_velmora"},
    {Setting::syncCalendarToGoogle, Integration::google, "sync_velmora_calendar_to_google"},
    {Setting::gmailRead, Integration::google, "gmail_read_enabled"},
    {Setting::gmailSend, Integration::google, "gmail_send_enabled"},
    {Setting::syncGoogleTasksToVelmora, Integration::google, "sync_google_tasks_to_velmora"},
    {Setting::syncVelmoraToGoogleTasks, Integration::google, "sync_velmora_to_google_tasks"},
    {Setting::syncCalendarFromOutlook, Integration::outlook, "sync_outlook_calendar_to_velmora"},
    {Setting::syncCalendarToOutlook, Integration::outlook, "sync_velmora_calendar_to_outlook"},
    {Setting::mailRead, Integration::outlook, "mail_read_enabled"},
    {Setting::mailSend, Integration::outlook, "mail_send_enabled"},
    {Setting::syncTodoToVelmora, Integration::outlook, "sync_todo_to_velmora"},
    {Setting::syncVelmoraToTodo, Integration::outlook, "sync_velmora_to_todo"},
    {Setting::oneNoteSaveConversationsEnabled, Integration::outlook, "onenote_save_conversations_enabled"},
    {Setting::oneNoteReadEnabled, Integration::outlook, "onenote_read_enabled"},
    {Setting::saveConversationsEnabled, Integration::notion, "save_conversations_enabled"},
    {Setting::readEnabled, Integration::notion, "read_enabled"},
};

// Finds the row by a linear search. The returned reference stays valid for the whole run because
// the table has static storage.
const SettingRow& rowOf(Setting setting) {
  for (const SettingRow& row : kSettings) {
    if (row.setting == setting) return row;
  }
  // Reached when a setting has no row in the table; failing here keeps an unnamed setting out of a
  // request.
  throw std::invalid_argument("unknown integration setting");
}

// Joins the integration's prefix and the leaf, so outlook with "settings" gives
// "/me/outlook/settings". The leaf is not percent-encoded; the callers here pass only the fixed
// words "auth", "disconnect" and "settings".
std::string integrationPath(Integration integration, std::string_view leaf) {
  switch (integration) {
    case Integration::google:
      return "/me/google/" + std::string(leaf);
    case Integration::outlook:
      return "/me/outlook/" + std::string(leaf);
    // Notion leaves the switch for the return below, so the function ends in a return without a
    // default case. That lets a compiler warn when a new enumerator isn't handled.
    case Integration::notion:
      break;
  }
  return "/me/notion/" + std::string(leaf);
}

}  // namespace

// Lets a caller find the integration to pass to updateIntegrationSettings, which refuses a setting
// that belongs to another one.
ApiClient::AccountIntegration ApiClient::integrationOf(IntegrationSetting setting) {
  return rowOf(setting).integration;
}

// The view points at a string literal in the table, so it stays valid after the call.
std::string_view ApiClient::settingKey(IntegrationSetting setting) { return rowOf(setting).key; }

// This and the five wrappers after it only fix the integration and return the shared operation's
// task. They send no request of their own; this one ends as GET /me/google/auth.
engine::Task<nlohmann::json> ApiClient::getGoogleAuthUrl() {
  return getIntegrationAuthUrl(Integration::google);
}
engine::Task<nlohmann::json> ApiClient::disconnectGoogle() {
  return disconnectIntegration(Integration::google);
}
engine::Task<nlohmann::json> ApiClient::getOutlookAuthUrl() {
  return getIntegrationAuthUrl(Integration::outlook);
}
engine::Task<nlohmann::json> ApiClient::disconnectOutlook() {
  return disconnectIntegration(Integration::outlook);
}
engine::Task<nlohmann::json> ApiClient::getNotionAuthUrl() {
  return getIntegrationAuthUrl(Integration::notion);
}
engine::Task<nlohmann::json> ApiClient::disconnectNotion() {
  return disconnectIntegration(Integration::notion);
}

engine::Task<nlohmann::json> ApiClient::getIntegrationAuthUrl(AccountIntegration integration) {
  co_return object(co_await send("GET", integrationPath(integration, "auth")));
}

engine::Task<nlohmann::json> ApiClient::disconnectIntegration(AccountIntegration integration) {
  co_return object(co_await send("POST", integrationPath(integration, "disconnect")));
}

// Sends only the settings present in the update, each under its table key. An update with
// gmailRead set to true for google becomes PUT /me/google/settings with {"gmail_read_enabled":
// true}. An empty update is still sent, as an empty object.
engine::Task<nlohmann::json> ApiClient::updateIntegrationSettings(AccountIntegration integration,
                                                                  IntegrationSettingsUpdate settings) {
  nlohmann::json body = nlohmann::json::object();
  for (const auto& [setting, value] : settings) {
    const SettingRow& row = rowOf(setting);
    // The body is built completely before the request, so one foreign setting, such as gmailRead
    // passed with outlook, stops the whole update and nothing is sent in part.
    if (row.integration != integration) throw std::invalid_argument("a setting of another integration");
    body[std::string(row.key)] = value;
  }
  co_return object(co_await send("PUT", integrationPath(integration, "settings"), std::move(body)));
}

// The state and code travel in the body, not in the path or query, which keeps them out of the
// request path that the hooks log. The answer's body is not read.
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

// Sends the whole list given, so an empty list goes out as an empty array and not as a missing
// member.
engine::Task<void> ApiClient::updateMCPServerScopes(std::string serverId, std::vector<std::string> scopes) {
  nlohmann::json body{{"scopes", std::move(scopes)}};
  co_await send("PUT", "/me/mcp-servers/" + segment(serverId) + "/scopes", std::move(body));
}

// Passes an explicit empty object as the body, where disconnectIntegration leaves the body
// argument out.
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

// Connects a catalogue entry with whichever credentials the caller has. With no inputs, token or
// scopes the body is an empty object.
engine::Task<nlohmann::json> ApiClient::connectMcpCatalog(
    std::string entryId, std::optional<std::string> bearerToken,
    std::optional<std::map<std::string, std::string>> inputs,
    std::optional<std::vector<std::string>> scopes) {
  nlohmann::json body = nlohmann::json::object();
  // Empty inputs and an empty token count as not given and are left out.
  if (inputs && !inputs->empty()) body["inputs"] = std::move(*inputs);
  if (bearerToken && !bearerToken->empty()) body["bearer_token"] = std::move(*bearerToken);
  // Unlike the two members above, an empty scope list is sent, so choosing no scopes stays
  // distinct from making no choice.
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

// The name and scopes are sent even when empty; only the expiry is optional.
engine::Task<nlohmann::json> ApiClient::createAPIKey(int expiresInDays, std::string name,
                                                     std::vector<std::string> scopes) {
  nlohmann::json body{{"name", std::move(name)}, {"scopes", std::move(scopes)}};
  // Zero or a negative number means that no expiry is requested: 30 adds "expires_in_days": 30,
  // while 0 leaves the member out.
  if (expiresInDays > 0) body["expires_in_days"] = expiresInDays;
  co_return object(co_await send("POST", "/auth/api-keys", std::move(body)));
}

// Sends the new scopes together with the ones the caller expected the key to have, as one
// scope_edit object.
engine::Task<nlohmann::json> ApiClient::updateAPIKey(std::string keyId,
                                                     std::optional<std::vector<std::string>> expectedScopes,
                                                     std::vector<std::string> scopes) {
  // Without expected scopes the member is sent as null, not left out, so it differs from an empty
  // list. With none expected and "a" as the new scope, the edit is {"expected": null, "scopes":
  // ["a"]}.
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

// Grants are addressed by client id, not by an id of their own.
engine::Task<void> ApiClient::revokeOAuthGrant(std::string clientId) {
  co_await send("DELETE", "/auth/oauth-grants/" + segment(clientId));
}

}  // namespace velmora
