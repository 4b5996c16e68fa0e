#pragma once

// The tool servers' requests that the marketplace and the server actions make apart from their lists: the
// connection of a catalogue entry and the read of one server (after its sign-in, to say whether it took).
//
//   engine::Task<McpCatalogConnectResult> connecting = connectCatalogEntry(container, entry, payload);
//   if ((co_await std::move(connecting)).needsSignIn()) ...

#include <string>

#include "clientcore/features/integrations/records/mcp_catalog.h"
#include "clientcore/features/integrations/records/mcp_server.h"
#include "clientcore/features/integrations/state/mcp_marketplace_rules.h"
#include "engine/async/task.h"
#include "engine/state/provider_container.h"

namespace velmora::integrations {

// Connects `entry` with what the user gave (an empty token is none) and reloads the servers.
engine::Task<McpCatalogConnectResult> connectCatalogEntry(engine::ProviderContainer& container,
                                                          McpCatalogProvider entry,
                                                          McpConnectPayload payload);
// The server as the service holds it now.
engine::Task<MCPServer> readMcpServer(engine::ProviderContainer& container, std::string serverId);

}  // namespace velmora::integrations
