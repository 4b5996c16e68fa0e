#pragma once

// The texts and the warning rule of the integration tools row, the one-line summary of a tool choice that
// every tool-choice editor shows above its picker.
//
//   integrationToolsSummary(t, choice)            "None", or "Tools from 2 integrations"
//   integrationToolsStatus(t, choice, &catalog)   "CRM · All tools allowed, Mail · reconnect needed"
//   integrationToolsNeedAttention(choice, &catalog)   a server is gone or must sign in again
//
// Without a catalog (still loading, or failed) the status is the summary by count and never a warning.

#include <string>
#include <vector>

#include "clientcore/core/models/agents/connected_tools_models.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora {

std::string integrationToolsSummary(const AppLocalizations& t, const std::vector<MCPServerSelection>& choice);
std::string integrationToolsStatus(const AppLocalizations& t, const std::vector<MCPServerSelection>& choice,
                                   const ConnectedToolsCatalog* catalog);
bool integrationToolsNeedAttention(const std::vector<MCPServerSelection>& choice,
                                   const ConnectedToolsCatalog* catalog);

}  // namespace velmora
