#pragma once

// CalendarsNotifier (calendarsProvider): the user's calendars ("/me/calendars"), sorted by position and then
// by name ignoring case, with their visibility and colour. Visibility and colour change on screen at once and
// go back when the service refuses (the operation then throws); a new calendar appears only once the service
// has answered. Calendars are addressed by their key (the normalised name), never by position. Each change is
// this notifier's own work, which the panel that asked only waits for: a panel that closes meanwhile still
// leaves the list as the service has it (a refused change gone back, a new calendar in it).
//
// The list is account data: the provider is rebuilt with the REST client and also dropped at every new
// signed-in stretch (the `calendar` slot of the reset), so a second account never sees the first one's.

#include <memory>
#include <set>
#include <string>

#include "clientcore/core/api/api_client.h"
#include "clientcore/features/calendar/records/calendar_records.h"
#include "engine/async/task.h"
#include "engine/state/notifier.h"
#include "engine/state/notifier_provider.h"

namespace velmora::calendar {

class CalendarsNotifier : public engine::Notifier<CalendarsState> {
 public:
  static constexpr const char* kLogName = "Calendars";

  explicit CalendarsNotifier(engine::Ref ref);

  // Never fails: the error is kept in the state and the list loaded before stays.
  engine::Task<void> load();
  // Showing all, then only this one, then all again (see the cc for the whole rule).
  engine::Task<void> toggleVisibility(std::string name);
  engine::Task<void> showAll();
  engine::Task<void> updateColor(std::string name, Argb color);
  engine::Task<void> createCalendar(std::string name);

 private:
  // The changes as this notifier's own work (runOwnWork) and the work itself.
  engine::Task<void> setVisibleKeys(std::set<std::string> keys);
  engine::Task<void> applyVisibleKeys(std::set<std::string> keys);
  engine::Task<void> applyColor(std::string name, Argb color);
  engine::Task<void> addCalendar(std::string name);
  const Calendar* byKey(const std::string& key) const;
  void replace(const Calendar& calendar);
  void publish(std::vector<Calendar> calendars);

  std::shared_ptr<ApiClient> api_;
};

std::vector<Calendar> sortedCalendars(std::vector<Calendar> calendars);

inline const engine::NotifierProvider<CalendarsNotifier> calendarsProvider{"calendarsProvider"};

}  // namespace velmora::calendar
