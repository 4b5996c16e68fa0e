/*
 * Words the integration tools row from a tool choice and, when there is one, the catalog of
 * connected accounts. The status and the warning both clean the choice first and look its servers
 * up in the catalog, so a missing account or one to reconnect shows in both.
 */
#include "clientcore/core/views/state/integration_tools_texts.h"

namespace velmora {

std::string integrationToolsSummary(const AppLocalizations& t,
                                    const std::vector<MCPServerSelection>& choice) {
  const int servers = toolChoiceCounts(choice).servers;
  return servers == 0 ? t.integrationToolsNone() : t.integrationToolsFromCount(servers);
}

std::string integrationToolsStatus(const AppLocalizations& t, const std::vector<MCPServerSelection>& choice,
                                   const ConnectedToolsCatalog* catalog) {
  const std::vector<MCPServerSelection> cleaned = cleanToolChoice(choice);
  if (cleaned.empty()) return t.integrationToolsNone();
  if (!catalog) return integrationToolsSummary(t, cleaned);
  std::vector<std::string> items;
  bool removed = false;
  for (const MCPServerSelection& selection : cleaned) {
    const ConnectedToolsAccount* account = catalog->account(selection.serverId);
    if (!account) {
      // Only remembered here: however many servers are gone, the text gets one removed item,
      // placed after the accounts that remain.
      removed = true;
      continue;
    }
    std::string status;
    // Comes before the tool texts, so an account that must reconnect shows that instead of its
    // tool count.
    if (account->needsReconnect())
      status = t.integrationToolsNeedsReconnect();
    else if (allowsAllTools(selection))
      status = t.inboundAgentMcpToolsAllAllowed();
    else
      status = t.mcpServerToolCount(static_cast<std::int64_t>(selection.enabledToolNames.size()));
    items.push_back(t.profileNumbersStatusPair(account->label(), status));
  }
  if (removed) items.push_back(t.integrationToolsRemovedIntegration());
  std::string joined;
  for (const std::string& item : items) {
    // The separator goes in only once there is text, so a single item stands without a comma.
    if (!joined.empty()) joined += ", ";
    joined += item;
  }
  return joined;
}

bool integrationToolsNeedAttention(const std::vector<MCPServerSelection>& choice,
                                   const ConnectedToolsCatalog* catalog) {
  // Without a catalog a missing account cannot be told from one not loaded yet.
  if (!catalog) return false;
  for (const MCPServerSelection& selection : cleanToolChoice(choice)) {
    const ConnectedToolsAccount* account = catalog->account(selection.serverId);
    // One such server is enough, so the search stops at the first.
    if (!account || account->needsReconnect()) return true;
  }
  return false;
}

}  // namespace velmora
