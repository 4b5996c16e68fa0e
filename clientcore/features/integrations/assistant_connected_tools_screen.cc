/*
 * Sets up the shared connected-tools picker for the assistant by giving it a loader, a save
 * action, an audience and a fallback route. Loading and saving both go through the notifier of
 * assistantToolChoiceWritesProvider, so the screen keeps no choice of its own.
 */
#include "clientcore/features/integrations/assistant_connected_tools_screen.h"

#include <utility>
#include <vector>

#include "clientcore/core/navigation/routes.h"
#include "clientcore/features/integrations/state/assistant_tool_choice.h"

namespace velmora::integrations {

AssistantConnectedToolsScreen::AssistantConnectedToolsScreen(std::shared_ptr<const AppLocalizations> texts,
                                                             RouteContext context,
                                                             engine::ProviderContainer& container)
    : ConnectedToolsPickerScreen(
          std::move(texts), std::move(context), container,
          ConnectedToolsPickerOptions{
              .loader =
                  [&container] {
                    // The container is captured by reference and the notifier is looked up at each
                    // call, so the container must outlive the screen.
                    return container.read(assistantToolChoiceWritesProvider.notifier()).load();
                  },
              .onSave =
                  [&container](std::vector<MCPServerSelection> choice) {
                    // The choice is moved through to save, whose result goes back to the picker.
                    return container.read(assistantToolChoiceWritesProvider.notifier())
                        .save(std::move(choice));
                  },
              .audience = ConnectedToolsAudience::assistant,
              .fallbackRoute = routes::settings.str()}) {}

}  // namespace velmora::integrations
