#pragma once

// MCPServer: one tool server the user registered or connected from the catalog, as the service reports it.
// The client only reads it: a create or update sends a body of its own (mcp_server_form.h). Members are read
// PascalCase first and in snake case when that is absent or null; a member of the wrong JSON type, or a
// timestamp text that does not parse, fails the whole read. Secrets the service may echo (the bearer token,
// an OAuth access token) are checked for their type and never kept.
//
//   MCPServer server = MCPServer::fromJson(engine::JsonReader(object));
//   if (server.isOAuth() && !server.oauthConnected()) askToSignIn(server);

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/utils/utc_instant.h"
#include "engine/json/json_reader.h"

namespace velmora::integrations {

// One tool the server offered when the service last asked it.
struct MCPToolMetadata {
  std::string name;

  bool operator==(const MCPToolMetadata&) const = default;
  static MCPToolMetadata fromJson(const engine::JsonReader& in);
};

// The OAuth client settings of a server that signs in with OAuth (snake case only).
struct MCPOAuthInfo {
  std::string authorizationUrl;
  std::string tokenUrl;
  std::string clientId;
  std::vector<std::string> scopes;
  // Whether the service holds an access token; the token itself never enters the record.
  bool hasAccessToken = false;
  std::optional<utils::UtcInstant> accessTokenExpiresAt;

  bool operator==(const MCPOAuthInfo&) const = default;
  static MCPOAuthInfo fromJson(const engine::JsonReader& in);
};

struct MCPServer {
  std::string serverId;
  std::string name;
  std::string url;
  // "none", "static_bearer", "custom_header" or "oauth_bearer"; other values are kept as they came.
  std::string authMode = "none";
  std::optional<MCPOAuthInfo> oauth;
  std::vector<MCPToolMetadata> lastDiscoveredTools;
  // Not empty: the service's last contact with the server failed.
  std::string lastHealthError;
  // The catalog entry the server was connected from; empty for a server registered by address.
  std::string catalogId;

  bool operator==(const MCPServer&) const = default;

  bool isOAuth() const { return authMode == "oauth_bearer"; }
  bool oauthConnected() const {
    return oauth && (oauth->hasAccessToken || oauth->accessTokenExpiresAt.has_value());
  }
  // The name, or the address when the name is empty.
  const std::string& title() const { return name.empty() ? url : name; }

  static MCPServer fromJson(const engine::JsonReader& in);
};

// The servers of a list answer ({"servers": [...]}): the readable ones, in order; a server that does not
// read is left out with one log line. An answer that is no object, or a member that is no list, fails.
std::vector<MCPServer> mcpServersOf(const nlohmann::json& body);

}  // namespace velmora::integrations
