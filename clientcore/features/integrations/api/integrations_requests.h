#pragma once

// The requests the integrations send themselves, on ApiClient's generic operations: the account
// integrations (Google, Outlook, Notion) and the return of their browser sign-in, the developer API keys and
// the outside applications' OAuth grants, and the save of the assistant's tool choice. Every id goes as one
// percent-encoded path segment. Several of these carry secrets (a new key, a sign-in code): nothing here
// logs, and the client's hooks log only the method, the telemetry form of the path and the status.
//
//   SignInStart start = co_await integrationAuthorizationStart(api, AccountIntegration::google);
//   RevealedKey shown = co_await createApiKey(api, 30, "CI", {"calls:read"});

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/api/api_client.h"
#include "clientcore/features/integrations/records/integration_setting.h"
#include "clientcore/features/integrations/records/sign_in_answers.h"
#include "engine/async/task.h"

namespace velmora::integrations {

// GET "/me/<integration>/auth": the address of the integration's sign-in ("auth_url") and its "state".
// An answer that is no object fails with JsonTypeError.
engine::Task<SignInStart> integrationAuthorizationStart(std::shared_ptr<ApiClient> api,
                                                        AccountIntegration integration);
// POST "/me/<integration>/disconnect" without a body.
engine::Task<void> disconnectIntegration(std::shared_ptr<ApiClient> api, AccountIntegration integration);
// PUT "/me/<integration>/settings" with only the given settings under their keys (an empty object for none).
// A setting of another integration is a std::invalid_argument, and nothing is sent.
engine::Task<void> updateIntegrationSettings(std::shared_ptr<ApiClient> api, AccountIntegration integration,
                                             IntegrationSettingsUpdate settings);
// POST "/me/integrations/oauth/complete" with the "state" and "code" the sign-in returned with.
engine::Task<void> completeIntegrationOAuth(std::shared_ptr<ApiClient> api, std::string state,
                                            std::string code);

// POST "/auth/api-keys" with the name and the scopes, and "expires_in_days" when above 0. The answer holds
// the key's full value, which the service shows only this once (revealedKeyOf).
engine::Task<RevealedKey> createApiKey(std::shared_ptr<ApiClient> api, int expiresInDays, std::string name,
                                       std::vector<std::string> scopes);
// PATCH "/auth/api-keys/{id}": replaces the key's scopes provided they are still `expectedScopes` (sent as
// null when none were read).
engine::Task<void> updateApiKeyScopes(std::shared_ptr<ApiClient> api, std::string keyId,
                                      std::optional<std::vector<std::string>> expectedScopes,
                                      std::vector<std::string> scopes);
// DELETE "/auth/api-keys/{id}"; the answer is not read.
engine::Task<void> deleteApiKey(std::shared_ptr<ApiClient> api, std::string keyId);
// DELETE "/auth/oauth-grants/{client id}"; the answer is not read.
engine::Task<void> revokeOAuthGrant(std::shared_ptr<ApiClient> api, std::string clientId);

// PUT "/me/assistant/mcp-tools" with {"mcp_server_selections": [...]}; the selections the answer holds: the
// objects of that member in order (an empty answer, an absent or null member: none; other elements skipped).
// JsonTypeError for an answer that is no object or a member that is no list.
engine::Task<std::vector<MCPServerSelection>> saveAssistantToolChoice(
    std::shared_ptr<ApiClient> api, std::vector<MCPServerSelection> selections);

}  // namespace velmora::integrations
