/*
 * Reads and writes the tool selection nested in a receptionist; reading turns missing lists into
 * empty ones and writing leaves empty ones out, so "nothing chosen" and "absent" look alike after
 * a round trip.
 */
#include "clientcore/features/receptionist/records/tool_selection.h"

#include "clientcore/core/models/agents/record_json_readers.h"

namespace velmora::receptionist {

ToolSelection ToolSelection::fromJson(const engine::JsonReader& in) {
  if (!in.isObject())
    in.fail(std::string("expected an object, found ") + engine::detail::jsonTypeName(in.raw()));
  ToolSelection selection;
  selection.builtIn = record_json::parseStringList(in.optional<engine::JsonReader>("built_in"));
  // The same key is passed twice because the reader takes two spellings and this list has just
  // one.
  for (const engine::JsonReader& server : record_json::listObj(in, "mcp", "mcp"))
    selection.mcp.push_back(MCPServerSelection::fromJson(server));
  return selection;
}

nlohmann::json ToolSelection::toJson() const {
  nlohmann::json out = nlohmann::json::object();
  if (!builtIn.empty()) out["built_in"] = builtIn;
  if (!mcp.empty()) {
    nlohmann::json servers = nlohmann::json::array();
    for (const MCPServerSelection& server : mcp) servers.push_back(server.toJson());
    out["mcp"] = std::move(servers);
  }
  return out;
}

}  // namespace velmora::receptionist
