/*
 * Edits a list of selections, one per server, beside a set of server ids held in Choose. An edit
 * copies the server's entry, changes the copy and passes it to store(), which replaces the entry
 * or appends it. mode() reads both containers, so reset(), setMode() and remove() update them
 * together. Ticking a tool or setting a mode other than off creates a missing entry; the other
 * edits leave an unselected server alone.
 */
#include "clientcore/core/views/state/connected_tools_choice.h"

#include <algorithm>
#include <utility>

#include "clientcore/core/utils/text_trim.h"

namespace velmora {

void ConnectedToolsChoice::reset(std::vector<MCPServerSelection> start) {
  selections_ = std::move(start);
  choosing_.clear();
  // An entry without tool names stays in the list but not in the set, so it reads as off after a
  // reset.
  for (const MCPServerSelection& selection : selections_)
    if (!selection.enabledToolNames.empty() && !allowsAllTools(selection))
      choosing_.insert(selection.serverId);
}

// The pointer leads into selections_ and holds only until the next change to the list, which is
// why the edits work on a copy.
const MCPServerSelection* ConnectedToolsChoice::selection(std::string_view serverId) const {
  const auto found = std::find_if(selections_.begin(), selections_.end(),
                                  [serverId](const MCPServerSelection& s) { return s.serverId == serverId; });
  return found == selections_.end() ? nullptr : &*found;
}

ToolMode ConnectedToolsChoice::mode(std::string_view serverId) const {
  const MCPServerSelection* found = selection(serverId);
  if (!found) return ToolMode::off;
  // Tested before the names, because setMode() stores the all-tools marker as an entry of
  // enabledToolNames and it would otherwise read as a choice.
  if (allowsAllTools(*found)) return ToolMode::all;
  if (!found->enabledToolNames.empty() || choosing_.contains(serverId)) return ToolMode::choose;
  return ToolMode::off;
}

bool ConnectedToolsChoice::enables(std::string_view serverId, std::string_view tool) const {
  const MCPServerSelection* found = selection(serverId);
  if (!found) return false;
  // With all tools allowed any name passes, even one that no account lists.
  if (allowsAllTools(*found)) return true;
  return std::find(found->enabledToolNames.begin(), found->enabledToolNames.end(), tool) !=
         found->enabledToolNames.end();
}

void ConnectedToolsChoice::setMode(const ConnectedToolsAccount& account, ToolMode mode) {
  const MCPServerSelection* found = selection(account.serverId);
  MCPServerSelection next = found ? *found : MCPServerSelection{.serverId = account.serverId};
  switch (mode) {
    case ToolMode::choose:
      choosing_.insert(account.serverId);
      // The marker is swapped for the real names, so an account offering a and b goes from all to
      // both ticked and either can be unticked. A server that was off starts with nothing ticked,
      // and the set entry above keeps it in Choose.
      if (allowsAllTools(next)) {
        next.enabledToolNames.clear();
        for (const ConnectedTool& tool : account.tools) next.enabledToolNames.push_back(tool.name);
      }
      store(std::move(next));
      break;
    case ToolMode::all:
      choosing_.erase(account.serverId);
      next.enabledToolNames = {std::string(kAllTools)};
      store(std::move(next));
      break;
    case ToolMode::off:
      remove(account.serverId);
      break;
  }
}

void ConnectedToolsChoice::tick(const std::string& serverId, const std::string& tool, bool on) {
  const MCPServerSelection* found = selection(serverId);
  MCPServerSelection next = found ? *found : MCPServerSelection{.serverId = serverId};
  // Erased before it is added, so ticking twice leaves one name, moved to the end. Instructions
  // are untouched, so unticking and ticking again brings the old one back. Unticking the last name
  // leaves Choose only for a server in the set; otherwise mode() falls to off.
  std::erase(next.enabledToolNames, tool);
  if (on) next.enabledToolNames.push_back(tool);
  store(std::move(next));
}

void ConnectedToolsChoice::setInstruction(std::string_view serverId, const std::string& tool,
                                          const std::string& text) {
  const MCPServerSelection* found = selection(serverId);
  if (!found) return;
  // The tool need not be ticked: its instruction is stored by name either way.
  MCPServerSelection next = *found;
  if (utils::trimWhiteSpace(text).empty())
    next.toolInstructions.erase(tool);
  else
    next.toolInstructions[tool] = text;
  store(std::move(next));
}

void ConnectedToolsChoice::setAliasPrefix(std::string_view serverId, std::string prefix) {
  const MCPServerSelection* found = selection(serverId);
  if (!found) return;
  MCPServerSelection next = *found;
  next.aliasPrefix = std::move(prefix);
  store(std::move(next));
}

void ConnectedToolsChoice::removeTool(std::string_view serverId, const std::string& tool) {
  const MCPServerSelection* found = selection(serverId);
  if (!found) return;
  MCPServerSelection next = *found;
  std::erase(next.enabledToolNames, tool);
  next.toolInstructions.erase(tool);
  store(std::move(next));
}

// The id must not be a view into the stored entry, because the entry is erased before the set is
// searched with it. The set is erased through find(), since std::set has no erase by a string_view
// key before C++23.
void ConnectedToolsChoice::remove(std::string_view serverId) {
  std::erase_if(selections_, [serverId](const MCPServerSelection& s) { return s.serverId == serverId; });
  if (const auto found = choosing_.find(serverId); found != choosing_.end()) choosing_.erase(found);
}

void ConnectedToolsChoice::store(MCPServerSelection next) {
  const auto found =
      std::find_if(selections_.begin(), selections_.end(),
                   [&next](const MCPServerSelection& s) { return s.serverId == next.serverId; });
  // Replacing in place keeps the server's position in the list; only a new server goes to the end.
  if (found == selections_.end())
    selections_.push_back(std::move(next));
  else
    *found = std::move(next);
}

}  // namespace velmora
