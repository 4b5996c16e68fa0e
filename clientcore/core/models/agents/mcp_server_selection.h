#pragma once

// MCPServerSelection: which tools of one connected MCP server an AI audience (the assistant, a receptionist,
// a call task) may use, with an optional alias prefix and per-tool instructions. It travels inside the JSON
// of its owners and is read and written in snake case only.
//
//   MCPServerSelection one = engine::JsonReader(element).get<MCPServerSelection>();
//   nlohmann::json back = one.toJson();   // {"server_id": ..., and only the members that are not empty}

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/json/json_reader.h"

namespace velmora {

struct MCPServerSelection {
  std::string serverId;
  // "*" stands for every tool of the server, also those it adds later.
  std::vector<std::string> enabledToolNames;
  std::string aliasPrefix;
  // Tool name to its "when to use" text.
  std::map<std::string, std::string> toolInstructions;

  bool operator==(const MCPServerSelection&) const = default;

  // Reads one JSON object; JsonDecodeError for another type there or in a member. Instructions whose value
  // is not a text are dropped.
  static MCPServerSelection fromJson(const engine::JsonReader& in);
  // "server_id" always; "enabled_tool_names", "alias_prefix" and "tool_instructions" only when not empty.
  nlohmann::json toJson() const;
};

}  // namespace velmora
