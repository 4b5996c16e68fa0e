#pragma once

// The assistant's choice of connected tool servers, as its picker page loads and saves it: the load asks
// the service for the choice it holds; the save sends the new one and reloads the shared choice
// (assistantToolChoiceProvider) for everything that shows it.

#include <vector>

#include "clientcore/core/models/mcp_server_selection.h"
#include "engine/async/task.h"
#include "engine/state/provider_container.h"

namespace velmora::integrations {

engine::Task<std::vector<MCPServerSelection>> loadAssistantToolChoice(engine::ProviderContainer& container);
engine::Task<void> saveAssistantToolChoice(engine::ProviderContainer& container,
                                           std::vector<MCPServerSelection> choice);

}  // namespace velmora::integrations
