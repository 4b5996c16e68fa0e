#pragma once

// The tool servers' requests: the user's MCP servers (list, one, create, update, removal, the scopes, the
// browser sign-in, the discovery of tools) and the catalogue of ready-made ones with the connection of an
// entry, on ApiClient's generic operations. Every id goes as one percent-encoded path segment. A server's
// body may hold a client secret and a catalogue connection a bearer token; nothing here logs.
//
//   std::vector<MCPServer> servers = co_await listMcpServers(api);
//   McpCatalogConnectResult result = co_await connectMcpCatalogEntry(api, "linear", token, inputs, scopes);

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/api/api_client.h"
#include "clientcore/features/integrations/records/mcp_catalog.h"
#include "clientcore/features/integrations/records/mcp_server.h"
#include "clientcore/features/integrations/records/sign_in_answers.h"
#include "engine/async/task.h"

namespace velmora::integrations {

// GET "/me/mcp-servers": the readable servers of "servers" in order (mcpServersOf).
engine::Task<std::vector<MCPServer>> listMcpServers(std::shared_ptr<ApiClient> api);
// GET "/me/mcp-servers/{id}": the server as the service holds it now.
engine::Task<MCPServer> getMcpServer(std::shared_ptr<ApiClient> api, std::string serverId);
// POST "/me/mcp-servers" with the form's body unchanged (mcpServerBody); the created server.
engine::Task<MCPServer> createMcpServer(std::shared_ptr<ApiClient> api, nlohmann::json server);
// PUT "/me/mcp-servers/{id}" with the form's body unchanged. An answer that is no object fails with
// JsonTypeError.
engine::Task<void> updateMcpServer(std::shared_ptr<ApiClient> api, std::string serverId,
                                   nlohmann::json server);
// DELETE "/me/mcp-servers/{id}"; the answer is not read.
engine::Task<void> deleteMcpServer(std::shared_ptr<ApiClient> api, std::string serverId);
// PUT "/me/mcp-servers/{id}/scopes" with {"scopes": [...]}; the answer is not read.
engine::Task<void> updateMcpServerScopes(std::shared_ptr<ApiClient> api, std::string serverId,
                                         std::vector<std::string> scopes);
// POST "/me/mcp-servers/{id}/oauth/start" with an empty object: the sign-in's "authorize_url" and "state".
engine::Task<SignInStart> startMcpServerOAuth(std::shared_ptr<ApiClient> api, std::string serverId);
// GET "/me/mcp-servers/{id}/tools": has the service ask the server for its tools (the list that comes back is
// read again from the servers). An answer that is no object fails with JsonTypeError.
engine::Task<void> discoverMcpServerTools(std::shared_ptr<ApiClient> api, std::string serverId);

// GET "/me/mcp-catalog" (McpCatalog::fromJson).
engine::Task<McpCatalog> getMcpCatalog(std::shared_ptr<ApiClient> api);
// POST "/me/mcp-catalog/{id}/connect": non-empty inputs and bearer token are sent, scopes whenever given.
engine::Task<McpCatalogConnectResult> connectMcpCatalogEntry(
    std::shared_ptr<ApiClient> api, std::string entryId, std::optional<std::string> bearerToken = {},
    std::optional<std::map<std::string, std::string>> inputs = {},
    std::optional<std::vector<std::string>> scopes = {});

}  // namespace velmora::integrations
