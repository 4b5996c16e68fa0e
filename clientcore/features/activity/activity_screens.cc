#include "clientcore/features/activity/activity_screens.h"

#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/core/navigation/route_context.h"
#include "clientcore/core/navigation/screens.h"
#include "clientcore/features/activity/actions_screen.h"
#include "clientcore/features/activity/calendar/calendar_screens.h"
#include "clientcore/features/activity/edit_categories_screen.h"

namespace velmora::activity {

namespace {

template <typename Screen>
ScreenBuilder activityScreen(engine::ProviderContainer& container) {
  return [&container](engine::Router& router, const engine::RouterState& state) -> Gtk::Widget* {
    return Gtk::make_managed<Screen>(container.read(i18n::screenLocalizationsProvider),
                                     RouteContext(router, state), container);
  };
}

}  // namespace

// The views that are not built yet are listed with the other unbuilt screens (clientcore/app/
// unbuilt_screens.cc), and the tab host shows their placeholders under the view switcher.
void registerActivityScreens(ScreenRegistry& registry) {
  engine::ProviderContainer& container = registry.container();
  registry.add(screens::actions, activityScreen<ActionsScreen>(container));
  registry.add(screens::editCategories, activityScreen<EditCategoriesScreen>(container));
  calendar::registerCalendarScreens(registry);
}

}  // namespace velmora::activity
