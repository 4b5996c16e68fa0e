#pragma once

// The rules of the add and edit MCP server sheet, apart from its widgets: which addresses it takes, how the
// scopes text is split, and the body a create or update sends. The body's top-level keys are PascalCase and
// the nested "OAuth" object is snake case, as the service reads them.
//
//   if (auto problem = mcpServerUrlProblem(typed)) showError(*problem);
//   nlohmann::json body = mcpServerBody(payload);
//
// The address rule: an absolute http or https address (scheme in any case, surrounding blanks ignored) with a
// host and no fragment. Plain http reaches a server in the clear, so it is taken only for this machine
// (localhost, 127.0.0.0/8, ::1); any other http address is refused like a malformed one.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/features/integrations/records/mcp_server.h"

namespace velmora::integrations {

enum class McpUrlProblem {
  malformed,        // not an absolute http(s) address with a host and no fragment
  plainHttpRemote,  // http to a host that is not this machine
};

std::optional<McpUrlProblem> mcpServerUrlProblem(std::string_view text);
inline bool isAcceptedMcpServerUrl(std::string_view text) { return !mcpServerUrlProblem(text); }

// The pieces of a scopes text split at every run of blanks or commas, in order, duplicates kept.
std::vector<std::string> parseMcpScopes(std::string_view text);

// What the sheet returns: the addresses, the name and the client id trimmed; the secrets as typed.
struct McpServerPayload {
  std::string name;
  std::string url;
  std::string authMode = "static_bearer";
  std::string token;
  std::string authorizationUrl;
  std::string tokenUrl;
  std::string clientId;
  std::string clientSecret;
  std::vector<std::string> scopes;
};

// The create and update body: "Name", "URL", "AuthMode", "Enabled" (always true); "BearerToken" in the two
// token modes when not empty; "OAuth" in the OAuth mode with "authorization_url", "token_url", "client_id"
// always and "client_secret" and "scopes" when not empty.
nlohmann::json mcpServerBody(const McpServerPayload& payload);

// The sheet's fields at the start: a new server in "static_bearer", or what the edited server holds (an empty
// mode is "none"; secrets are never filled in).
struct McpServerFormStart {
  std::string name;
  std::string url;
  std::string authMode;
  std::string authorizationUrl;
  std::string tokenUrl;
  std::string clientId;
  std::string scopes;
};
McpServerFormStart mcpServerFormStart(const std::optional<MCPServer>& edit);

}  // namespace velmora::integrations
