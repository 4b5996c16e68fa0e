/*
 * Reads the assistant's tool choice from the API client and sends a new one, holding a saving flag
 * in the state while the request runs. Both public calls hand their task to runOwnWork. The save
 * settles its request first, so the flag is lowered whether it worked or not, and only a success
 * invalidates the shared choice.
 */
#include "clientcore/features/integrations/state/assistant_tool_choice.h"

#include <memory>
#include <utility>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/providers/connected_tools_providers.h"
#include "clientcore/features/integrations/api/integrations_requests.h"
#include "engine/async/settle.h"

namespace velmora::integrations {

AssistantToolChoiceNotifier::AssistantToolChoiceNotifier(engine::Ref ref)
    : Notifier(std::move(ref), AssistantToolChoiceState{}) {}

engine::Task<std::vector<MCPServerSelection>> AssistantToolChoiceNotifier::load() {
  return runOwnWork(ref().read(apiClientProvider)->getAssistantMcpTools(), "assistant tool choice");
}

engine::Task<void> AssistantToolChoiceNotifier::save(std::vector<MCPServerSelection> choice) {
  return runOwnWork(saving(std::move(choice)), "assistant tool choice save");
}

engine::Task<void> AssistantToolChoiceNotifier::saving(std::vector<MCPServerSelection> choice) {
  setState({.saving = true});
  engine::Task<std::vector<MCPServerSelection>> sending =
      saveAssistantToolChoice(ref().read(apiClientProvider), std::move(choice));
  const engine::JobOutcome<std::vector<MCPServerSelection>> sent =
      co_await engine::settle(std::move(sending));
  // Lowered before the failure check: the rethrow below would otherwise leave the state saying a
  // save is still on its way.
  setState({.saving = false});
  if (sent.failed()) std::rethrow_exception(sent.error());
  ref().invalidate(assistantToolChoiceProvider);
}

}  // namespace velmora::integrations
