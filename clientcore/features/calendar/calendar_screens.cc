/*
 * Adds the builders for the calendar view, the reminders and the two external calendar choices to
 * the route registry. Each builder makes a managed widget, which belongs to whatever container it
 * is packed into, and reads the texts when it runs, not at registration. The builders keep a
 * reference to the registry's provider container, so that container must outlive them.
 */
#include "clientcore/features/calendar/calendar_screens.h"

#include <utility>

#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/core/navigation/screens.h"
#include "clientcore/features/calendar/calendar_screen.h"
#include "clientcore/features/calendar/calendar_selection_screen.h"
#include "clientcore/features/calendar/reminders_screen.h"

namespace velmora::calendar {

void registerCalendarScreens(ScreenRegistry& registry) {
  engine::ProviderContainer& container = registry.container();
  registry.add(screens::calendar,
               [&container](engine::Router& router, const engine::RouterState& state) -> Gtk::Widget* {
                 return Gtk::make_managed<CalendarScreen>(container.read(i18n::screenLocalizationsProvider),
                                                          RouteContext(router, state), container);
               });
  registry.add(screens::reminders,
               [&container](engine::Router& router, const engine::RouterState& state) -> Gtk::Widget* {
                 return Gtk::make_managed<RemindersScreen>(container.read(i18n::screenLocalizationsProvider),
                                                           RouteContext(router, state), container);
               });
  for (const auto& [key, provider] :
       {std::pair{screens::calendarSelection, ExternalCalendars::google},
        std::pair{screens::outlookCalendarSelection, ExternalCalendars::outlook}}) {
    // The builder outlives this loop, while key and provider name parts of a list that ends with
    // it, so the lambda captures a plain copy.
    const ExternalCalendars chosen = provider;
    registry.add(
        key, [&container, chosen](engine::Router& router, const engine::RouterState& state) -> Gtk::Widget* {
          return Gtk::make_managed<CalendarSelectionScreen>(container.read(i18n::screenLocalizationsProvider),
                                                            RouteContext(router, state), container, chosen);
        });
  }
}

}  // namespace velmora::calendar
