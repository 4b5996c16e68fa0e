/*
 * Registers the builder that makes the calendar screen from the router, its state and the provider
 * container.
 */
#include "clientcore/features/activity/calendar/calendar_screens.h"

#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/core/navigation/screens.h"
#include "clientcore/features/activity/calendar/calendar_screen.h"

namespace velmora::calendar {

void registerCalendarScreens(ScreenRegistry& registry) {
  engine::ProviderContainer& container = registry.container();
  // The builder keeps a reference to the container and reads the texts when it runs, so the
  // container must outlive the registered builder.
  registry.add(screens::calendar,
               [&container](engine::Router& router, const engine::RouterState& state) -> Gtk::Widget* {
                 return Gtk::make_managed<CalendarScreen>(container.read(i18n::screenLocalizationsProvider),
                                                          RouteContext(router, state), container);
               });
}

}  // namespace velmora::calendar
