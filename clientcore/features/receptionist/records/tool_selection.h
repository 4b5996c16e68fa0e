#pragma once

// ToolSelection: the tools an AI agent may use on its calls: built-in tools by name, and the tools of the
// connected servers it was given. Read from snake case; missing lists are empty, and each list is written
// only when it is not empty.
//
//   ToolSelection tools = ToolSelection::fromJson(engine::JsonReader(object));
//   nlohmann::json back = tools.toJson();   // {"built_in": [...], "mcp": [{"server_id": ...}]}

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "clientcore/core/models/agents/mcp_server_selection.h"
#include "engine/json/json_reader.h"

namespace velmora::receptionist {

struct ToolSelection {
  std::vector<std::string> builtIn;
  std::vector<MCPServerSelection> mcp;

  bool operator==(const ToolSelection&) const = default;

  // "built_in" is a list of texts (anything but a list reads empty; an element that is no text fails);
  // "mcp" keeps its object elements, each read as an MCPServerSelection.
  static ToolSelection fromJson(const engine::JsonReader& in);
  nlohmann::json toJson() const;
};

}  // namespace velmora::receptionist
