#pragma once

// The tool-choice data the integration tools row and the settings hub read:
//
//   connectedToolsCatalogProvider   GET "/me/mcp-tools" read as ConnectedToolsCatalog; only the rows watch
//                                   it, so it is fetched again whenever a row is shown after none was
//   assistantToolChoiceProvider     the assistant's saved choice of GET "/me/assistant/mcp-tools" (account
//                                   data: reset at sign-in); the assistant tools screen invalidates it after
//                                   saving
//
// Both are released once nothing watches them; a failed request or an answer that does not read is their
// error state.

#include <vector>

#include "clientcore/core/models/agents/connected_tools_models.h"
#include "clientcore/core/models/agents/mcp_server_selection.h"
#include "engine/async/task.h"
#include "engine/state/future_provider.h"

namespace velmora {

namespace detail {
engine::Task<ConnectedToolsCatalog> loadConnectedToolsCatalog(engine::Ref& ref);
engine::Task<std::vector<MCPServerSelection>> loadAssistantToolChoice(engine::Ref& ref);
}  // namespace detail

inline const engine::FutureProvider<ConnectedToolsCatalog> connectedToolsCatalogProvider{
    "connectedToolsCatalogProvider", detail::loadConnectedToolsCatalog, engine::autoDispose};
inline const engine::FutureProvider<std::vector<MCPServerSelection>> assistantToolChoiceProvider{
    "assistantToolChoiceProvider", detail::loadAssistantToolChoice, engine::autoDispose};

}  // namespace velmora
