/*
 * Gives the route registry a builder for each integrations screen, so that a screen is constructed
 * only when its builder runs. One template makes the builders, so the screens registered here must
 * share a constructor taking the texts, the route context and the container.
 */
#include "clientcore/features/integrations/integrations_screens.h"

#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/core/navigation/screens.h"
#include "clientcore/features/integrations/assistant_connected_tools_screen.h"
#include "clientcore/features/integrations/developer_screen.h"
#include "clientcore/features/integrations/integrations_screen.h"
#include "clientcore/features/integrations/mcp_marketplace_screen.h"
#include "clientcore/features/integrations/new_api_key_screen.h"

namespace velmora::integrations {
namespace {

template <typename Screen>
ScreenBuilder integrationsScreen(engine::ProviderContainer& container) {
  // The container is captured by reference and has to outlive the registered builders. The texts
  // are read inside the builder, so each screen gets the ones the provider holds when it is
  // opened.
  return [&container](engine::Router& router, const engine::RouterState& state) -> Gtk::Widget* {
    return Gtk::make_managed<Screen>(container.read(i18n::screenLocalizationsProvider),
                                     RouteContext(router, state), container);
  };
}

}  // namespace

void registerIntegrationsScreens(ScreenRegistry& registry) {
  engine::ProviderContainer& container = registry.container();
  registry.add(screens::assistantConnectedTools,
               integrationsScreen<AssistantConnectedToolsScreen>(container));
  registry.add(screens::developer, integrationsScreen<DeveloperScreen>(container));
  registry.add(screens::integrations, integrationsScreen<IntegrationsScreen>(container));
  registry.add(screens::mcpMarketplace, integrationsScreen<MCPMarketplaceScreen>(container));
  registry.add(screens::newApiKey, integrationsScreen<NewAPIKeyScreen>(container));
}

}  // namespace velmora::integrations
