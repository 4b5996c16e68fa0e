/*
 * Fetches the tool catalog and the assistant's saved tool choice through the current API client.
 * Both loaders watch the client's provider, so a replaced client starts them again. The catalog
 * arrives as raw JSON and is read here, while the choice already arrives typed.
 */
#include "clientcore/core/providers/connected_tools_providers.h"

#include <memory>
#include <utility>

#include "clientcore/core/auth/api_client_provider.h"

namespace velmora::detail {

engine::Task<ConnectedToolsCatalog> loadConnectedToolsCatalog(engine::Ref& ref) {
  // The local shared pointer keeps this client alive until the request has finished.
  const std::shared_ptr<ApiClient> api = ref.watch(apiClientProvider);
  engine::Task<nlohmann::json> fetching = api->getMcpTools();
  const nlohmann::json body = co_await std::move(fetching);
  co_return ConnectedToolsCatalog::fromJson(engine::JsonReader(body));
}

engine::Task<std::vector<MCPServerSelection>> loadAssistantToolChoice(engine::Ref& ref) {
  const std::shared_ptr<ApiClient> api = ref.watch(apiClientProvider);
  engine::Task<std::vector<MCPServerSelection>> fetching = api->getAssistantMcpTools();
  co_return co_await std::move(fetching);
}

}  // namespace velmora::detail
