#include "clientcore/features/integrations/assistant_connected_tools_screen.h"

#include <utility>
#include <vector>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/providers/connected_tools_providers.h"

namespace velmora::integrations {
namespace {

engine::Task<std::vector<MCPServerSelection>> loadChoice(std::shared_ptr<ApiClient> api) {
  engine::Task<std::vector<MCPServerSelection>> loading = api->getAssistantMcpTools();
  co_return co_await std::move(loading);
}

engine::Task<void> saveChoice(engine::ProviderContainer& container, std::vector<MCPServerSelection> choice) {
  const std::shared_ptr<ApiClient> api = container.read(apiClientProvider);
  engine::Task<std::vector<MCPServerSelection>> saving = api->putAssistantMcpTools(std::move(choice));
  co_await std::move(saving);
  container.invalidate(assistantToolChoiceProvider);
}

}  // namespace

AssistantConnectedToolsScreen::AssistantConnectedToolsScreen(std::shared_ptr<const AppLocalizations> texts,
                                                             RouteContext context,
                                                             engine::ProviderContainer& container)
    : ConnectedToolsPickerScreen(
          std::move(texts), std::move(context), container,
          ConnectedToolsPickerOptions{
              .loader = [&container] { return loadChoice(container.read(apiClientProvider)); },
              .onSave =
                  [&container](std::vector<MCPServerSelection> choice) {
                    return saveChoice(container, std::move(choice));
                  },
              .audience = ConnectedToolsAudience::assistant,
              .fallbackRoute = routes::settings.str()}) {}

}  // namespace velmora::integrations
