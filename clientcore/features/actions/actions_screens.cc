/*
 * Ties two actions routes to their screens. Registration only stores builders; a screen is
 * constructed when the router calls its builder, with the localizations read at that moment.
 */
#include "clientcore/features/actions/actions_screens.h"

#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/core/navigation/route_context.h"
#include "clientcore/core/navigation/screens.h"
#include "clientcore/features/actions/actions_screen.h"
#include "clientcore/features/actions/edit_categories_screen.h"

namespace velmora::actions {

namespace {

template <typename Screen>
ScreenBuilder builderOf(engine::ProviderContainer& container) {
  // The builder holds the container by reference, so the container must outlive it. Any Screen
  // used here needs a constructor taking texts, route context and container in this order.
  return [&container](engine::Router& router, const engine::RouterState& state) -> Gtk::Widget* {
    return Gtk::make_managed<Screen>(container.read(i18n::screenLocalizationsProvider),
                                     RouteContext(router, state), container);
  };
}

}  // namespace

void registerActionsScreens(ScreenRegistry& registry) {
  engine::ProviderContainer& container = registry.container();
  registry.add(screens::actions, builderOf<ActionsScreen>(container));
  registry.add(screens::editCategories, builderOf<EditCategoriesScreen>(container));
}

}  // namespace velmora::actions
