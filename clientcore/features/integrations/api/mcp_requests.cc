/*
 * Sends the requests for the user's MCP servers and the catalogue as stateless coroutines over
 * ApiClient::send. Paths to a single server start from serverPath, which encodes the id, and a
 * fixed suffix is added after it. Reads and the creation parse a record from the answer; updates
 * and removals return nothing, and some of them still check that the answer is an object.
 * Arguments come by value, so they live in the coroutine frame until the request is done.
 */
#include "clientcore/features/integrations/api/mcp_requests.h"

#include <utility>

#include "engine/json/json_reader.h"

namespace velmora::integrations {
namespace {

// Only the id is encoded, so a "/" inside it cannot start a new segment: "a/b" gives
// "/me/mcp-servers/a%2Fb". Callers append suffixes such as "/scopes" to the result, because
// passing them through segment would encode their slashes too.
std::string serverPath(const std::string& serverId) {
  return "/me/mcp-servers/" + ApiClient::segment(serverId);
}

}  // namespace

engine::Task<std::vector<MCPServer>> listMcpServers(std::shared_ptr<ApiClient> api) {
  engine::Task<engine::http::HttpResponse> request = api->send("GET", "/me/mcp-servers");
  const engine::http::HttpResponse response = co_await std::move(request);
  co_return mcpServersOf(ApiClient::object(response));
}

engine::Task<MCPServer> getMcpServer(std::shared_ptr<ApiClient> api, std::string serverId) {
  engine::Task<engine::http::HttpResponse> request = api->send("GET", serverPath(serverId));
  const engine::http::HttpResponse response = co_await std::move(request);
  co_return MCPServer::fromJson(engine::JsonReader(ApiClient::object(response)));
}

engine::Task<MCPServer> createMcpServer(std::shared_ptr<ApiClient> api, nlohmann::json server) {
  engine::Task<engine::http::HttpResponse> request = api->send("POST", "/me/mcp-servers", std::move(server));
  const engine::http::HttpResponse response = co_await std::move(request);
  // The record is built from the answer and not from the body sent, so it carries what the service
  // returned for the new server.
  co_return MCPServer::fromJson(engine::JsonReader(ApiClient::object(response)));
}

engine::Task<void> updateMcpServer(std::shared_ptr<ApiClient> api, std::string serverId,
                                   nlohmann::json server) {
  engine::Task<engine::http::HttpResponse> request =
      api->send("PUT", serverPath(serverId), std::move(server));
  // Nothing is returned from the answer, but its shape is still checked; a caller that needs the
  // stored server calls getMcpServer.
  const engine::http::HttpResponse response = co_await std::move(request);
  (void)ApiClient::object(response);
}

engine::Task<void> deleteMcpServer(std::shared_ptr<ApiClient> api, std::string serverId) {
  engine::Task<engine::http::HttpResponse> request = api->send("DELETE", serverPath(serverId));
  co_await std::move(request);
}

engine::Task<void> updateMcpServerScopes(std::shared_ptr<ApiClient> api, std::string serverId,
                                         std::vector<std::string> scopes) {
  nlohmann::json body{{"scopes", std::move(scopes)}};
  engine::Task<engine::http::HttpResponse> request =
      api->send("PUT", serverPath(serverId) + "/scopes", std::move(body));
  // Unlike updateMcpServer, this accepts an answer of whatever shape; only a failure of the
  // request itself reaches the caller.
  co_await std::move(request);
}

engine::Task<SignInStart> startMcpServerOAuth(std::shared_ptr<ApiClient> api, std::string serverId) {
  engine::Task<engine::http::HttpResponse> request =
      api->send("POST", serverPath(serverId) + "/oauth/start", nlohmann::json::object());
  const engine::http::HttpResponse response = co_await std::move(request);
  // The address member is "authorize_url" here and "auth_url" for the account integrations, which
  // is why SignInStart::fromJson takes the name as an argument.
  co_return SignInStart::fromJson(ApiClient::object(response), "authorize_url");
}

engine::Task<void> discoverMcpServerTools(std::shared_ptr<ApiClient> api, std::string serverId) {
  engine::Task<engine::http::HttpResponse> request = api->send("GET", serverPath(serverId) + "/tools");
  // The tools in the answer are dropped after the object check, so callers must read the servers
  // again to see them.
  const engine::http::HttpResponse response = co_await std::move(request);
  (void)ApiClient::object(response);
}

engine::Task<McpCatalog> getMcpCatalog(std::shared_ptr<ApiClient> api) {
  engine::Task<engine::http::HttpResponse> request = api->send("GET", "/me/mcp-catalog");
  const engine::http::HttpResponse response = co_await std::move(request);
  co_return McpCatalog::fromJson(engine::JsonReader(ApiClient::object(response)));
}

engine::Task<McpCatalogConnectResult> connectMcpCatalogEntry(
    std::shared_ptr<ApiClient> api, std::string entryId, std::optional<std::string> bearerToken,
    std::optional<std::map<std::string, std::string>> inputs,
    std::optional<std::vector<std::string>> scopes) {
  // With nothing to send, the body is {} and not null.
  nlohmann::json body = nlohmann::json::object();
  // An empty map or token counts as not given, but an empty scope list is still sent. Inputs {},
  // token "" and scopes [] thus make the body {"scopes": []}; without the scopes argument the
  // member is absent.
  if (inputs && !inputs->empty()) body["inputs"] = std::move(*inputs);
  if (bearerToken && !bearerToken->empty()) body["bearer_token"] = std::move(*bearerToken);
  if (scopes) body["scopes"] = std::move(*scopes);
  engine::Task<engine::http::HttpResponse> request =
      api->send("POST", "/me/mcp-catalog/" + ApiClient::segment(entryId) + "/connect", std::move(body));
  const engine::http::HttpResponse response = co_await std::move(request);
  co_return McpCatalogConnectResult::fromJson(engine::JsonReader(ApiClient::object(response)));
}

}  // namespace velmora::integrations
