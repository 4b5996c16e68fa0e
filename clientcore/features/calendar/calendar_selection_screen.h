#pragma once

// The choice of which external calendars the service synchronises into the app: CalendarSelectionScreen
// ("/settings/calendars", Google) and OutlookCalendarSelectionScreen ("/settings/outlook-calendars"). Each
// loads the account's calendars when it opens (and on refresh or retry), shows one switch per calendar, and
// turns a calendar on or off at once, sending the change and putting the switch back with a notice when the
// service refuses. The app's own calendar is always synchronised; a Google calendar the service cannot sync
// is shown with its switch disabled. While a load runs every switch is disabled. The list and its requests
// are the provider's (ExternalCalendarsNotifier); the screen renders what it holds.

#include <gtkmm/box.h>

#include <memory>
#include <string>
#include <vector>

#include "clientcore/core/navigation/route_context.h"
#include "clientcore/features/calendar/state/external_calendars_notifier.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/async/task.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::calendar {

class CalendarSelectionScreen : public Gtk::Box {
 public:
  CalendarSelectionScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                          engine::ProviderContainer& container,
                          ExternalCalendars provider = ExternalCalendars::google);

  engine::Task<void> load();
  // Switches a calendar; a refusal, which puts the switch back, is told in a notice.
  engine::Task<void> toggle(std::string id, bool value);
  const std::vector<ExternalCalendar>& calendars() const { return notifier().state().calendars; }

 private:
  ExternalCalendarsNotifier& notifier() const;
  void render();
  void renderHeader(const ExternalCalendarsState& state);
  void renderList(const ExternalCalendarsState& state);

  std::shared_ptr<const AppLocalizations> texts_;
  RouteContext context_;
  engine::ProviderContainer& container_;
  engine::Ref ref_;
  ExternalCalendars provider_;
  Gtk::Box* headerSlot_ = nullptr;
  Gtk::Box* body_ = nullptr;
  engine::AliveToken alive_;
};

}  // namespace velmora::calendar
