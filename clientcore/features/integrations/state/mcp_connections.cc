/*
 * Sends the tool server requests through the container's API client, one coroutine per request. A
 * failed request throws out of its co_await, so what follows it, such as the invalidation of
 * mcpServersProvider, does not run. Connecting, saving and asking for tools invalidate that list
 * themselves; removing a server and saving scopes leave it to the caller.
 */
#include "clientcore/features/integrations/state/mcp_connections.h"

#include <memory>
#include <utility>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/features/integrations/api/mcp_requests.h"
#include "clientcore/features/integrations/state/mcp_providers.h"

namespace velmora::integrations {

engine::Task<McpCatalogConnectResult> connectCatalogEntry(engine::ProviderContainer& container,
                                                          McpCatalogProvider entry,
                                                          McpConnectPayload payload) {
  const std::shared_ptr<ApiClient> api = container.read(apiClientProvider);
  std::optional<std::string> token;
  // connectPayload gives an empty token when an entry needs one and nothing was typed; here that
  // becomes no token.
  if (payload.token && !payload.token->empty()) token = payload.token;
  engine::Task<McpCatalogConnectResult> connecting = connectMcpCatalogEntry(
      api, entry.id, std::move(token), std::move(payload.inputs), std::move(payload.scopes));
  McpCatalogConnectResult result = co_await std::move(connecting);
  // The container is used again after the wait, so it must outlive this coroutine.
  container.invalidate(mcpServersProvider);
  co_return result;
}

engine::Task<MCPServer> readMcpServer(engine::ProviderContainer& container, std::string serverId) {
  engine::Task<MCPServer> reading = getMcpServer(container.read(apiClientProvider), std::move(serverId));
  co_return co_await std::move(reading);
}

engine::Task<std::optional<MCPServer>> saveMcpServer(engine::ProviderContainer& container,
                                                     std::optional<std::string> editedId,
                                                     McpServerPayload payload) {
  const std::shared_ptr<ApiClient> api = container.read(apiClientProvider);
  // Update and creation send the same body; only the request differs.
  nlohmann::json body = mcpServerBody(payload);
  if (editedId) {
    engine::Task<void> updating = updateMcpServer(api, std::move(*editedId), std::move(body));
    co_await std::move(updating);
    container.invalidate(mcpServersProvider);
    // The update brings back no server, so the caller gets none and has to rely on the reloaded
    // list.
    co_return std::nullopt;
  }
  engine::Task<MCPServer> creating = createMcpServer(api, std::move(body));
  MCPServer created = co_await std::move(creating);
  container.invalidate(mcpServersProvider);
  co_return created;
}

// Does not invalidate mcpServersProvider, so a list that is already loaded can still hold the
// server until the caller reloads it.
engine::Task<void> removeMcpServer(engine::ProviderContainer& container, std::string serverId) {
  engine::Task<void> removing = deleteMcpServer(container.read(apiClientProvider), std::move(serverId));
  co_await std::move(removing);
}

engine::Task<void> saveMcpServerScopes(engine::ProviderContainer& container, std::string serverId,
                                       std::vector<std::string> scopes) {
  engine::Task<void> saving =
      updateMcpServerScopes(container.read(apiClientProvider), std::move(serverId), std::move(scopes));
  co_await std::move(saving);
}

// Passes on an answer with an empty URL as it is; McpServerActionsNotifier::starting turns the
// same case into an error.
engine::Task<SignInStart> startMcpServerSignIn(engine::ProviderContainer& container, std::string serverId) {
  engine::Task<SignInStart> starting =
      startMcpServerOAuth(container.read(apiClientProvider), std::move(serverId));
  co_return co_await std::move(starting);
}

engine::Task<void> askMcpServerForTools(engine::ProviderContainer& container, std::string serverId) {
  engine::Task<void> discovering =
      discoverMcpServerTools(container.read(apiClientProvider), std::move(serverId));
  co_await std::move(discovering);
  // Comes after the discovery, since a list fetched earlier could still hold the old tools.
  container.invalidate(mcpServersProvider);
}

}  // namespace velmora::integrations
