/*
 * Registers a builder for the account screen under its route key; no widget exists until that
 * builder runs.
 */
#include "clientcore/features/profile/profile_screens.h"

#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/core/navigation/route_context.h"
#include "clientcore/core/navigation/screens.h"
#include "clientcore/features/profile/profile_screen.h"

namespace velmora::profile {

void registerProfileScreens(ScreenRegistry& registry) {
  engine::ProviderContainer& container = registry.container();
  // The registry lives as long as the routes that build from it.
  const ScreenRegistry* pages = &registry;
  // Both captures refer to objects outside this function, so the builder can run after it returns.
  registry.add(screens::profile,
               [&container, pages](engine::Router& router, const engine::RouterState& state) -> Gtk::Widget* {
                 // Texts are read at each build, not at registration; the managed widget is
                 // deleted by its parent.
                 return Gtk::make_managed<ProfileScreen>(container.read(i18n::screenLocalizationsProvider),
                                                         RouteContext(router, state), container, pages);
               });
}

}  // namespace velmora::profile
