/*
 * Converts one server selection between JSON and its struct. Reading keeps the values as they
 * come, without trimming or removing repeats, and writing leaves out empty members, which read
 * back as empty, so a selection survives the round trip.
 */
#include "clientcore/core/models/agents/mcp_server_selection.h"

#include <optional>
#include <utility>

namespace velmora {

MCPServerSelection MCPServerSelection::fromJson(const engine::JsonReader& in) {
  if (!in.isObject())
    in.fail(std::string("expected an object, found ") + engine::detail::jsonTypeName(in.raw()));
  MCPServerSelection selection{
      .serverId = in.optionalOr<std::string>("server_id", ""),
      .enabledToolNames = in.optionalOr<std::vector<std::string>>("enabled_tool_names", {}),
      .aliasPrefix = in.optionalOr<std::string>("alias_prefix", ""),
      .toolInstructions = {},
  };
  // An absent member leaves the map empty; any other value than an object fails.
  if (const std::optional<engine::JsonReader> instructions = in.optionalMember("tool_instructions")) {
    if (!instructions->isObject()) {
      instructions->fail(std::string("expected an object, found ") +
                         engine::detail::jsonTypeName(instructions->raw()));
    }
    // Walks the raw JSON so that a single value of another type can be skipped without failing the
    // selection.
    for (const auto& [tool, text] : instructions->raw().items()) {
      if (text.is_string()) selection.toolInstructions.emplace(tool, text.get<std::string>());
    }
  }
  return selection;
}

nlohmann::json MCPServerSelection::toJson() const {
  nlohmann::json out = nlohmann::json::object();
  out["server_id"] = serverId;
  if (!enabledToolNames.empty()) out["enabled_tool_names"] = enabledToolNames;
  if (!aliasPrefix.empty()) out["alias_prefix"] = aliasPrefix;
  if (!toolInstructions.empty()) out["tool_instructions"] = toolInstructions;
  return out;
}

}  // namespace velmora
