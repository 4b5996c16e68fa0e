/*
 * Sends the requests for account integrations, API keys, grants and the tool choice as coroutines
 * over ApiClient::send. A call builds its path and JSON body, awaits the response and then goes
 * one of three ways: it parses a record out of the answer, checks only that the answer is an
 * object, or leaves the answer unread. The functions share no state. Client, ids and bodies come
 * by value, so the coroutine frame owns them while a request is under way.
 */
#include "clientcore/features/integrations/api/integrations_requests.h"

#include <stdexcept>
#include <string_view>
#include <utility>

#include "clientcore/core/api/answer_shapes.h"
#include "clientcore/core/api/assistant_tool_choice.h"
#include "clientcore/core/errors/contract_errors.h"
#include "engine/json/json_reader.h"

namespace velmora::integrations {
namespace {

using Integration = AccountIntegration;

// Google and Outlook return from inside the switch; Notion breaks out to the last return, which
// also gives the function a result after the switch. For Outlook and the leaf "auth" the path is
// "/me/outlook/auth".
std::string integrationPath(Integration integration, std::string_view leaf) {
  switch (integration) {
    case Integration::google:
      return "/me/google/" + std::string(leaf);
    case Integration::outlook:
      return "/me/outlook/" + std::string(leaf);
    case Integration::notion:
      break;
  }
  return "/me/notion/" + std::string(leaf);
}

}  // namespace

engine::Task<SignInStart> integrationAuthorizationStart(std::shared_ptr<ApiClient> api,
                                                        Integration integration) {
  engine::Task<engine::http::HttpResponse> request = api->send("GET", integrationPath(integration, "auth"));
  const engine::http::HttpResponse response = co_await std::move(request);
  co_return SignInStart::fromJson(ApiClient::object(response), "auth_url");
}

engine::Task<void> disconnectIntegration(std::shared_ptr<ApiClient> api, Integration integration) {
  engine::Task<engine::http::HttpResponse> request =
      api->send("POST", integrationPath(integration, "disconnect"));
  // The content is not used, but ApiClient::object still runs, so an answer that is no object
  // fails the call instead of passing for a disconnect.
  const engine::http::HttpResponse response = co_await std::move(request);
  (void)ApiClient::object(response);
}

engine::Task<void> updateIntegrationSettings(std::shared_ptr<ApiClient> api, Integration integration,
                                             IntegrationSettingsUpdate settings) {
  // Made an object at once: a default json value is null, and that is what no settings would send.
  nlohmann::json body = nlohmann::json::object();
  for (const auto& [setting, value] : settings) {
    // Checked ahead of send, so one foreign setting stops the whole update even when matching ones
    // are in the body already. The exception is raised inside the coroutine and reaches the caller
    // through the task.
    if (integrationOf(setting) != integration)
      throw std::invalid_argument("a setting of another integration");
    body[std::string(settingKey(setting))] = value;
  }
  engine::Task<engine::http::HttpResponse> request =
      api->send("PUT", integrationPath(integration, "settings"), std::move(body));
  const engine::http::HttpResponse response = co_await std::move(request);
  (void)ApiClient::object(response);
}

engine::Task<void> completeIntegrationOAuth(std::shared_ptr<ApiClient> api, std::string state,
                                            std::string code) {
  nlohmann::json body{{"state", std::move(state)}, {"code", std::move(code)}};
  engine::Task<engine::http::HttpResponse> request =
      api->send("POST", "/me/integrations/oauth/complete", std::move(body));
  // The answer is not read; awaiting still makes the caller wait for the request and carries its
  // failure on.
  co_await std::move(request);
}

engine::Task<RevealedKey> createApiKey(std::shared_ptr<ApiClient> api, int expiresInDays, std::string name,
                                       std::vector<std::string> scopes) {
  nlohmann::json body{{"name", std::move(name)}, {"scopes", std::move(scopes)}};
  // 30 adds "expires_in_days": 30, while 0 or a negative number leaves the member out.
  if (expiresInDays > 0) body["expires_in_days"] = expiresInDays;
  engine::Task<engine::http::HttpResponse> request = api->send("POST", "/auth/api-keys", std::move(body));
  const engine::http::HttpResponse response = co_await std::move(request);
  co_return revealedKeyOf(ApiClient::object(response));
}

engine::Task<void> updateApiKeyScopes(std::shared_ptr<ApiClient> api, std::string keyId,
                                      std::optional<std::vector<std::string>> expectedScopes,
                                      std::vector<std::string> scopes) {
  // An absent list becomes null and a present but empty one becomes [], so the two stay apart.
  // Going from ["a"] to ["a", "b"] sends "expected": ["a"] and "scopes": ["a", "b"] inside
  // "scope_edit".
  nlohmann::json edit{{"expected", expectedScopes ? nlohmann::json(std::move(*expectedScopes)) : nullptr},
                      {"scopes", std::move(scopes)}};
  nlohmann::json body{{"scope_edit", std::move(edit)}};
  engine::Task<engine::http::HttpResponse> request =
      api->send("PATCH", "/auth/api-keys/" + ApiClient::segment(keyId), std::move(body));
  const engine::http::HttpResponse response = co_await std::move(request);
  (void)ApiClient::object(response);
}

engine::Task<void> deleteApiKey(std::shared_ptr<ApiClient> api, std::string keyId) {
  engine::Task<engine::http::HttpResponse> request =
      api->send("DELETE", "/auth/api-keys/" + ApiClient::segment(keyId));
  co_await std::move(request);
}

engine::Task<void> revokeOAuthGrant(std::shared_ptr<ApiClient> api, std::string clientId) {
  engine::Task<engine::http::HttpResponse> request =
      api->send("DELETE", "/auth/oauth-grants/" + ApiClient::segment(clientId));
  co_await std::move(request);
}

engine::Task<std::vector<MCPServerSelection>> saveAssistantToolChoice(
    std::shared_ptr<ApiClient> api, std::vector<MCPServerSelection> selections) {
  // Starting from array() sends [] for an empty choice, which is how the choice is cleared, rather
  // than null.
  nlohmann::json list = nlohmann::json::array();
  for (const MCPServerSelection& selection : selections) list.push_back(selection.toJson());
  nlohmann::json body = nlohmann::json::object();
  body[kAssistantToolChoiceMember] = std::move(list);
  engine::Task<engine::http::HttpResponse> request =
      api->send("PUT", "/me/assistant/mcp-tools", std::move(body));
  const engine::http::HttpResponse response = co_await std::move(request);
  // The caller gets the selections of the answer, not the ones it passed in, so the two may
  // differ.
  co_return assistantToolChoiceOf(response);
}

}  // namespace velmora::integrations
