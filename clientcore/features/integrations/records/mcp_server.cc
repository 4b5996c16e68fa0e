/*
 * Builds server records from the service's JSON and checks more members than it keeps. The list
 * reader hands each row to the server's reader, which reads the OAuth settings and the tools
 * through their own readers. An error at any of these depths ends the read of that server, and the
 * list loop logs it and goes on with the next row.
 */
#include "clientcore/features/integrations/records/mcp_server.h"

#include <exception>

#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/models/agents/record_json_readers.h"

namespace velmora::integrations {
namespace {

void requireObject(const engine::JsonReader& in) {
  if (!in.isObject())
    in.fail(std::string("expected an object, found ") + engine::detail::jsonTypeName(in.raw()));
}

}  // namespace

MCPToolMetadata MCPToolMetadata::fromJson(const engine::JsonReader& in) {
  requireObject(in);
  // A tool without a name is kept with an empty one, so code that shows tools has to expect that.
  MCPToolMetadata tool{.name = in.optionalOr<std::string>({"Name", "name"}, "")};
  // Checked for their type only: a schema sent as an object is not what the service promises.
  (void)in.optional<std::string>({"Description", "description"});
  (void)in.optional<std::string>({"InputSchema", "input_schema"});
  return tool;
}

MCPOAuthInfo MCPOAuthInfo::fromJson(const engine::JsonReader& in) {
  requireObject(in);
  // The token lives only in this local and is reduced to a flag below. An empty text counts as no
  // token, so "access_token": "" gives hasAccessToken false; oauthConnected() can still be true
  // then if an expiry time is present.
  const std::optional<std::string> token = in.optional<std::string>("access_token");
  return MCPOAuthInfo{
      .authorizationUrl = in.optionalOr<std::string>("authorization_url", ""),
      .tokenUrl = in.optionalOr<std::string>("token_url", ""),
      .clientId = in.optionalOr<std::string>("client_id", ""),
      .scopes = record_json::parseStringList(in.optional<engine::JsonReader>("scopes")),
      .hasAccessToken = token && !token->empty(),
      .accessTokenExpiresAt =
          record_json::parseDateTimeOpt(in.optional<engine::JsonReader>("access_token_expires_at")),
  };
}

// The bearer token, the enabled flag and the discovery, creation and update times are read only to
// be checked. Their results are dropped, but a value that fails its check still fails the server.
MCPServer MCPServer::fromJson(const engine::JsonReader& in) {
  requireObject(in);
  MCPServer server{
      .serverId = in.optionalOr<std::string>({"ServerId", "server_id"}, ""),
      .name = in.optionalOr<std::string>({"Name", "name"}, ""),
      .url = in.optionalOr<std::string>({"URL", "url"}, ""),
      .authMode = in.optionalOr<std::string>({"AuthMode", "auth_mode"}, "none"),
      .oauth = record_json::let(record_json::objOpt(in, "OAuth", "oauth"),
                                [](const engine::JsonReader& o) { return MCPOAuthInfo::fromJson(o); }),
      .lastDiscoveredTools = {},
      .lastHealthError = in.optionalOr<std::string>({"LastHealthError", "last_health_error"}, ""),
      .catalogId = in.optionalOr<std::string>({"CatalogId", "catalog_id"}, ""),
  };
  // There is no catch around a single tool: one that does not read takes its whole server with it.
  for (const engine::JsonReader& tool :
       record_json::listObj(in, "LastDiscoveredTools", "last_discovered_tools"))
    server.lastDiscoveredTools.push_back(MCPToolMetadata::fromJson(tool));
  (void)in.optional<std::string>({"BearerToken", "bearer_token"});
  (void)in.optional<bool>({"Enabled", "enabled"});
  (void)record_json::parseDateTimeOpt(
      in.optional<engine::JsonReader>({"LastDiscoveredAt", "last_discovered_at"}));
  (void)record_json::parseDateTime(in.optional<engine::JsonReader>({"CreatedAt", "created_at"}));
  (void)record_json::parseDateTime(in.optional<engine::JsonReader>({"UpdatedAt", "updated_at"}));
  return server;
}

std::vector<MCPServer> mcpServersOf(const nlohmann::json& body) {
  const engine::JsonReader in(body);
  if (!in.isObject())
    in.fail(std::string("expected an object, found ") + engine::detail::jsonTypeName(in.raw()));
  std::vector<MCPServer> servers;
  const std::optional<engine::JsonReader> list = in.optionalMember("servers");
  // A missing list is an answer with no servers, not an error, so the caller cannot tell it from
  // an empty list.
  if (!list) return servers;
  if (!list->isArray())
    list->fail(std::string("expected a list, found ") + engine::detail::jsonTypeName(list->raw()));
  for (const engine::JsonReader& row : list->elements()) {
    // The object check on a row runs inside MCPServer::fromJson, so a row that is a number or a
    // text is also skipped here instead of failing the answer.
    try {
      servers.push_back(MCPServer::fromJson(row));
    } catch (const std::exception& e) {
      devWarn(std::string("A server that does not read is left out: ") + e.what(), "mcp_servers");
    }
  }
  return servers;
}

}  // namespace velmora::integrations
