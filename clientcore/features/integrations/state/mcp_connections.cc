#include "clientcore/features/integrations/state/mcp_connections.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/features/integrations/state/mcp_providers.h"
#include "engine/json/json_reader.h"

namespace velmora::integrations {

engine::Task<McpCatalogConnectResult> connectCatalogEntry(engine::ProviderContainer& container,
                                                          McpCatalogProvider entry,
                                                          McpConnectPayload payload) {
  const std::shared_ptr<ApiClient> api = container.read(apiClientProvider);
  std::optional<std::string> token;
  if (payload.token && !payload.token->empty()) token = payload.token;
  engine::Task<nlohmann::json> connecting = api->connectMcpCatalog(
      entry.id, std::move(token), std::move(payload.inputs), std::move(payload.scopes));
  const nlohmann::json answer = co_await std::move(connecting);
  McpCatalogConnectResult result = McpCatalogConnectResult::fromJson(engine::JsonReader(answer));
  container.invalidate(mcpServersProvider);
  co_return result;
}

engine::Task<MCPServer> readMcpServer(engine::ProviderContainer& container, std::string serverId) {
  const std::shared_ptr<ApiClient> api = container.read(apiClientProvider);
  engine::Task<nlohmann::json> reading = api->getMCPServer(std::move(serverId));
  const nlohmann::json body = co_await std::move(reading);
  co_return MCPServer::fromJson(engine::JsonReader(body));
}

}  // namespace velmora::integrations
