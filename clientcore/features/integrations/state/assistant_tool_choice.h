#pragma once

// AssistantToolChoiceNotifier (assistantToolChoiceWritesProvider): the assistant's choice of connected tool
// servers, as its picker page loads and saves it. The load asks the service for the choice it holds; the
// save sends the new one and reloads the shared choice (assistantToolChoiceProvider) for everything that
// shows it. Both run as the notifier's own work, so a save sent from a page that went still reloads the
// choice; a failure is thrown to the page that waits.
//
//   engine::Task<void> saving = ref.read(assistantToolChoiceWritesProvider.notifier()).save(choice);
//   const engine::JobOutcome<void> saved = co_await engine::settle(std::move(saving));

#include <vector>

#include "clientcore/core/models/agents/mcp_server_selection.h"
#include "engine/async/task.h"
#include "engine/state/notifier.h"
#include "engine/state/notifier_provider.h"

namespace velmora::integrations {

struct AssistantToolChoiceState {
  // A save is on its way.
  bool saving = false;

  bool operator==(const AssistantToolChoiceState&) const = default;
};

class AssistantToolChoiceNotifier : public engine::Notifier<AssistantToolChoiceState> {
 public:
  explicit AssistantToolChoiceNotifier(engine::Ref ref);

  engine::Task<std::vector<MCPServerSelection>> load();
  engine::Task<void> save(std::vector<MCPServerSelection> choice);

 private:
  engine::Task<void> saving(std::vector<MCPServerSelection> choice);
};

inline const engine::NotifierProvider<AssistantToolChoiceNotifier> assistantToolChoiceWritesProvider{
    "assistantToolChoiceWritesProvider", engine::autoDispose};

}  // namespace velmora::integrations
