#pragma once

// The tool servers' requests that the marketplace and the server actions make apart from their lists: the
// connection of a catalogue entry, the read of one server (after its sign-in, to say whether it took), and
// the server actions' writes (save, scopes, removal, the start of a sign-in, the discovery of tools). Each
// reads the container's REST client when it starts.
//
//   engine::Task<McpCatalogConnectResult> connecting = connectCatalogEntry(container, entry, payload);
//   if ((co_await std::move(connecting)).needsSignIn()) ...

#include <optional>
#include <string>
#include <vector>

#include "clientcore/features/integrations/records/mcp_catalog.h"
#include "clientcore/features/integrations/records/mcp_server.h"
#include "clientcore/features/integrations/records/sign_in_answers.h"
#include "clientcore/features/integrations/state/mcp_marketplace_rules.h"
#include "clientcore/features/integrations/state/mcp_server_form.h"
#include "engine/async/task.h"
#include "engine/state/provider_container.h"

namespace velmora::integrations {

// Connects `entry` with what the user gave (an empty token is none) and reloads the servers.
engine::Task<McpCatalogConnectResult> connectCatalogEntry(engine::ProviderContainer& container,
                                                          McpCatalogProvider entry,
                                                          McpConnectPayload payload);
// The server as the service holds it now.
engine::Task<MCPServer> readMcpServer(engine::ProviderContainer& container, std::string serverId);

// Saves the sheet's server: an update of `editedId` when given, else a new server, and reloads the servers.
// The created server for a new one, none after an update.
engine::Task<std::optional<MCPServer>> saveMcpServer(engine::ProviderContainer& container,
                                                     std::optional<std::string> editedId,
                                                     McpServerPayload payload);
engine::Task<void> removeMcpServer(engine::ProviderContainer& container, std::string serverId);
engine::Task<void> saveMcpServerScopes(engine::ProviderContainer& container, std::string serverId,
                                       std::vector<std::string> scopes);
// Where the server's browser sign-in starts.
engine::Task<SignInStart> startMcpServerSignIn(engine::ProviderContainer& container, std::string serverId);
// Has the service ask the server for its tools, then reloads the servers.
engine::Task<void> askMcpServerForTools(engine::ProviderContainer& container, std::string serverId);

}  // namespace velmora::integrations
