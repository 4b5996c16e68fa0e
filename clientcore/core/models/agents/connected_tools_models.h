#pragma once

// The connected-tools catalog of GET "/me/mcp-tools" (every connected MCP server with its tools, its status
// and the limits of a tool choice), the audiences a tool choice is made for, and the rules every save path
// and summary applies to a choice before it uses it.
//
//   ConnectedToolsCatalog catalog = ConnectedToolsCatalog::fromJson(engine::JsonReader(body));
//   std::vector<MCPServerSelection> clean = cleanToolChoice(choice);   // what is saved and summarised
//   ToolChoiceCounts counts = toolChoiceCounts(choice);               // servers, all-tool servers, tools
//
// The readers throw JsonDecodeError on a member of the wrong type; callers treat that as a failed request.

#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/models/agents/mcp_server_selection.h"
#include "engine/json/json_reader.h"

namespace velmora {

struct ConnectedToolsLimits {
  int accounts = 32;
  // The longest instruction of one tool, in characters.
  int instructionChars = 300;
  // The longest total of all instructions of a cleaned choice, in code points.
  int instructionsTotalChars = 4000;
  int toolsPerCall = 256;

  bool operator==(const ConnectedToolsLimits&) const = default;

  // A missing or null limit keeps its default; a number is truncated toward zero.
  static ConnectedToolsLimits fromJson(const engine::JsonReader& in);
};

inline constexpr ConnectedToolsLimits kDefaultConnectedToolsLimits{};

struct ConnectedTool {
  std::string name;
  std::string description;

  bool operator==(const ConnectedTool&) const = default;

  static ConnectedTool fromJson(const engine::JsonReader& in);
};

struct ConnectedToolsAccount {
  std::string serverId;
  std::string name;  // may be empty: screens show the server id then
  // "reconnect", "unreachable" and "off" are acted on; anything else is healthy.
  std::string status = "connected";
  std::vector<ConnectedTool> tools;
  bool refreshing = false;

  bool operator==(const ConnectedToolsAccount&) const = default;

  static ConnectedToolsAccount fromJson(const engine::JsonReader& in);

  bool needsReconnect() const { return status == "reconnect"; }
  // The name, or the server id when the name is empty.
  const std::string& label() const { return name.empty() ? serverId : name; }
  bool offers(std::string_view tool) const;
  // The names of the account's other tools (of four characters or more) that the description of `tool`
  // mentions as whole words, in catalog order.
  std::vector<std::string> toolsNamedBy(std::string_view tool) const;
};

struct ConnectedToolsCatalog {
  std::vector<ConnectedToolsAccount> accounts;  // none without a server id
  ConnectedToolsLimits limits;

  bool operator==(const ConnectedToolsCatalog&) const = default;

  static ConnectedToolsCatalog fromJson(const engine::JsonReader& in);

  // The first account of that exact server id, else null.
  const ConnectedToolsAccount* account(std::string_view serverId) const;
};

// Who a tool choice is made for.
enum class ConnectedToolsAudience { receptionist, callTask, assistant };

// The marker of a selection that allows every tool of its server, also those it adds later.
inline constexpr std::string_view kAllTools = "*";

bool allowsAllTools(const MCPServerSelection& selection);

// Trimmed ids, the first selection of an id only, ["*"] or the distinct non-empty tool names, no selection
// without tools, trimmed instructions of chosen tools only, trimmed alias prefix.
std::vector<MCPServerSelection> cleanToolChoice(const std::vector<MCPServerSelection>& selections);

struct ToolChoiceCounts {
  int servers = 0;
  int allToolServers = 0;
  int chosenTools = 0;

  bool operator==(const ToolChoiceCounts&) const = default;
};

// The counts of the cleaned choice.
ToolChoiceCounts toolChoiceCounts(const std::vector<MCPServerSelection>& selections);

// The code points of every trimmed instruction of the given (cleaned) choice.
int toolInstructionChars(const std::vector<MCPServerSelection>& selections);

}  // namespace velmora
