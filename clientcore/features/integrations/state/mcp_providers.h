#pragma once

// The MCP data every tools screen loads (the integrations screen, the marketplace, the tools picker):
//
//   mcpServersProvider   the user's registered servers of GET "/me/mcp-servers", in the service's order
//                        (account data: reset at sign-in, registerMcpResets)
//   mcpCatalogProvider   the catalog of GET "/me/mcp-catalog" (the same for every account, kept)
//
// Both watch the API client and live for the process; a failed request, an answer that is no object or a
// "servers" member that is no list is their error state. A server that does not read is left out with one
// log line and the rest are shown. The screens invalidate mcpServersProvider after every change they make.

#include <vector>

#include "clientcore/core/auth/user_scoped_resets.h"
#include "clientcore/features/integrations/records/mcp_catalog.h"
#include "clientcore/features/integrations/records/mcp_server.h"
#include "engine/async/task.h"
#include "engine/state/future_provider.h"

namespace velmora::integrations {

namespace detail {
engine::Task<std::vector<MCPServer>> loadMcpServers(engine::Ref& ref);
engine::Task<McpCatalog> loadMcpCatalog(engine::Ref& ref);
}  // namespace detail

inline const engine::FutureProvider<std::vector<MCPServer>> mcpServersProvider{"mcpServersProvider",
                                                                               detail::loadMcpServers};
inline const engine::FutureProvider<McpCatalog> mcpCatalogProvider{"mcpCatalogProvider",
                                                                   detail::loadMcpCatalog};

}  // namespace velmora::integrations
