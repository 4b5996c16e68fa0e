#include "clientcore/features/integrations/state/mcp_providers.h"

#include <memory>
#include <utility>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/logging/dev_logger.h"

namespace velmora::integrations {

std::vector<MCPServer> mcpServersOf(const nlohmann::json& body) {
  const engine::JsonReader in(body);
  if (!in.isObject())
    in.fail(std::string("expected an object, found ") + engine::detail::jsonTypeName(in.raw()));
  std::vector<MCPServer> servers;
  const std::optional<engine::JsonReader> list = in.optionalMember("servers");
  if (!list) return servers;
  if (!list->isArray())
    list->fail(std::string("expected a list, found ") + engine::detail::jsonTypeName(list->raw()));
  for (const engine::JsonReader& row : list->elements()) {
    try {
      servers.push_back(MCPServer::fromJson(row));
    } catch (const std::exception& e) {
      devWarn(std::string("A server that does not read is left out: ") + e.what(), "mcp_servers");
    }
  }
  return servers;
}

namespace detail {

engine::Task<std::vector<MCPServer>> loadMcpServers(engine::Ref& ref) {
  const std::shared_ptr<ApiClient> api = ref.watch(apiClientProvider);
  engine::Task<nlohmann::json> fetching = api->listMCPServers();
  const nlohmann::json body = co_await std::move(fetching);
  co_return mcpServersOf(body);
}

engine::Task<McpCatalog> loadMcpCatalog(engine::Ref& ref) {
  const std::shared_ptr<ApiClient> api = ref.watch(apiClientProvider);
  engine::Task<nlohmann::json> fetching = api->getMcpCatalog();
  const nlohmann::json body = co_await std::move(fetching);
  co_return McpCatalog::fromJson(engine::JsonReader(body));
}

}  // namespace detail
}  // namespace velmora::integrations
