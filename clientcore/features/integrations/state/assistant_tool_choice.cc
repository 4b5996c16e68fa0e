#include "clientcore/features/integrations/state/assistant_tool_choice.h"

#include <memory>
#include <utility>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/providers/connected_tools_providers.h"
#include "clientcore/features/integrations/api/integrations_requests.h"

namespace velmora::integrations {

engine::Task<std::vector<MCPServerSelection>> loadAssistantToolChoice(engine::ProviderContainer& container) {
  const std::shared_ptr<ApiClient> api = container.read(apiClientProvider);
  engine::Task<std::vector<MCPServerSelection>> loading = api->getAssistantMcpTools();
  co_return co_await std::move(loading);
}

engine::Task<void> saveAssistantToolChoice(engine::ProviderContainer& container,
                                           std::vector<MCPServerSelection> choice) {
  const std::shared_ptr<ApiClient> api = container.read(apiClientProvider);
  engine::Task<std::vector<MCPServerSelection>> saving = saveAssistantToolChoice(api, std::move(choice));
  co_await std::move(saving);
  container.invalidate(assistantToolChoiceProvider);
}

}  // namespace velmora::integrations
