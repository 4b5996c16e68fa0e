#pragma once

// ConnectedToolsChoice: the working copy of a tool choice that the connected-tools picker edits: one
// selection per server in the order the servers were first chosen, and the servers kept in "Choose" mode
// while none of their tools is ticked. The mode of a server is derived from the two, never stored.
//
//   ConnectedToolsChoice choice(saved);
//   choice.setMode(account, ToolMode::choose);   // ticks every tool the account offers when it was "All"
//   choice.tick("crm", "find_order", true);
//   std::vector<MCPServerSelection> clean = cleanToolChoice(choice.selections());

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/models/agents/connected_tools_models.h"

namespace velmora {

enum class ToolMode { off, all, choose };

class ConnectedToolsChoice {
 public:
  ConnectedToolsChoice() = default;
  explicit ConnectedToolsChoice(std::vector<MCPServerSelection> start) { reset(std::move(start)); }

  // Starts again from a list: the servers with chosen tools (and not all tools) are in "Choose" mode.
  void reset(std::vector<MCPServerSelection> start);

  const std::vector<MCPServerSelection>& selections() const { return selections_; }
  const MCPServerSelection* selection(std::string_view serverId) const;
  ToolMode mode(std::string_view serverId) const;
  bool enables(std::string_view serverId, std::string_view tool) const;

  // "Choose" keeps the chosen names, or ticks every tool of the account when it allowed all; "All" allows
  // every tool and keeps the prefix and instructions; "Off" drops the server's selection with them.
  void setMode(const ConnectedToolsAccount& account, ToolMode mode);
  void tick(const std::string& serverId, const std::string& tool, bool on);
  // An empty (or blank) text removes the tool's instruction; another is kept as typed.
  void setInstruction(std::string_view serverId, const std::string& tool, const std::string& text);
  void setAliasPrefix(std::string_view serverId, std::string prefix);
  // Removes a ticked name the server no longer offers, with its instruction.
  void removeTool(std::string_view serverId, const std::string& tool);
  // Drops a server's selection (a server the catalog no longer lists).
  void remove(std::string_view serverId);

 private:
  void store(MCPServerSelection selection);

  std::vector<MCPServerSelection> selections_;
  std::set<std::string, std::less<>> choosing_;
};

}  // namespace velmora
