/*
 * Loads the data behind the two MCP providers. Each loader watches the API client, so a change of
 * client makes the provider load again, and then awaits one request whose error passes through to
 * the provider.
 */
#include "clientcore/features/integrations/state/mcp_providers.h"

#include <memory>
#include <utility>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/features/integrations/api/mcp_requests.h"

namespace velmora::integrations::detail {

engine::Task<std::vector<MCPServer>> loadMcpServers(engine::Ref& ref) {
  const std::shared_ptr<ApiClient> api = ref.watch(apiClientProvider);
  engine::Task<std::vector<MCPServer>> fetching = listMcpServers(api);
  co_return co_await std::move(fetching);
}

engine::Task<McpCatalog> loadMcpCatalog(engine::Ref& ref) {
  const std::shared_ptr<ApiClient> api = ref.watch(apiClientProvider);
  engine::Task<McpCatalog> fetching = getMcpCatalog(api);
  co_return co_await std::move(fetching);
}

}  // namespace velmora::integrations::detail
