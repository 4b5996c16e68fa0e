#pragma once

// AssistantConnectedToolsScreen: the connected-tools picker for the assistant the user talks to. It loads
// the saved choice of "/me/assistant/mcp-tools", saves the cleaned choice there at once on "Done", and then
// has the settings hub read the choice again.

#include <memory>

#include "clientcore/core/views/connected_tools_picker.h"

namespace velmora::integrations {

class AssistantConnectedToolsScreen : public ConnectedToolsPickerScreen {
 public:
  AssistantConnectedToolsScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                                engine::ProviderContainer& container);
};

}  // namespace velmora::integrations
