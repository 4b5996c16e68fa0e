#pragma once

// CalendarNotifier (calendarProvider): the state of the calendar screen. It loads months on demand from the
// events and the actions searches (every page, until the service sends no cursor or one it sent before),
// keeps them in a cache keyed by month key, merges the live changes of events and action items into the
// cached months, and holds the selected date, view mode, layout and category filter.
//
// Per month only the newest load publishes: a load overtaken by a newer one of the same month, by a
// category change, by a series reload that dropped its month, or by the notifier's end changes nothing. A
// failed load keeps the items shown before and stores its error in the month; a quiet reload (stale months,
// series changes) that fails leaves the month as it was. A change to a recurring series reloads the shown
// months quietly 5 s after the last change and never later than 30 s after the first. A live item new to a
// month that already holds kMonthSearchLimits.items is left to the month's next load (one log line), so that
// a flood of new items does not grow a month, and its copy per event, without end.
//
//   CalendarNotifier& calendar = container.read(calendarProvider.notifier());
//   calendar.selectDate(date);           // loads the month when it is not cached
//   calendar.applyServerItem(record);    // a live event's record

#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/auth/user_scoped_resets.h"
#include "clientcore/features/calendar/api/calendar_requests.h"
#include "clientcore/features/calendar/records/calendar_records.h"
#include "engine/async/alive_token.h"
#include "engine/async/clock.h"
#include "engine/async/task.h"
#include "engine/async/timer.h"
#include "engine/state/notifier.h"
#include "engine/state/notifier_provider.h"
#include "engine/state/page_guard.h"

namespace velmora::calendar {

inline constexpr std::chrono::seconds kStaleAfter{60};
inline constexpr std::chrono::seconds kSeriesDebounce{5};
inline constexpr std::chrono::seconds kSeriesMaxWait{30};

// Every page of one search, the items of each page read in order (CalendarSearchPage: what fails a page
// fails the search). The loop ends at a missing or empty
// cursor, and early (one log line) at one the service sent before, at an empty page that still hands out a
// cursor, after kMonthSearchLimits.pages pages and at kMonthSearchLimits.items objects, so that a service
// that repeats itself or hands out new cursors without end cannot keep it going or fill memory.
inline constexpr engine::PageLimits kMonthSearchLimits{.pages = 50, .items = 5000};
engine::Task<std::vector<CalendarItem>> searchAllPages(std::shared_ptr<ApiClient> api, bool events,
                                                       std::optional<std::string> category, std::string from,
                                                       std::string to);

class CalendarNotifier : public engine::Notifier<CalendarState> {
 public:
  static constexpr const char* kLogName = "Calendar";

  explicit CalendarNotifier(engine::Ref ref);

  engine::Task<void> loadMonth(TimePoint date, bool quiet = false);
  // loadMonth as this notifier's own work: a view that asks for a month and goes meanwhile leaves no month
  // loading for ever.
  void startLoad(TimePoint date, bool quiet = false);
  engine::Task<void> refresh();
  void reloadIfStale();
  void selectDate(TimePoint date);
  void goToToday();
  void setViewMode(CalendarViewMode mode);
  void setLayout(CalendarLayout layout);
  void setCategory(std::optional<std::string> category);

  void applyServerItem(const CalendarSource& record);
  void upsertItem(const CalendarItem& item);
  void applyServerRemoval(const std::vector<std::string>& ids);
  void removeItems(const std::set<std::string>& ids);
  void removeItem(const std::string& id) { removeItems({id}); }
  void toggleItemStatus(const std::string& id, const std::string& status);
  // An action's status set from the calendar: shown at once here and in both action lists, sent, and put
  // back to `previous` in all three when the service refuses; the refusal is thrown for the asker to show.
  // It is this notifier's own work: a screen that asked and went away meanwhile only stops waiting.
  engine::Task<void> changeActionStatus(std::string id, std::string status, std::string previous);

  // The event sheet's save: a change of `event` (`scope` for a series), or a new event when there is none.
  // The saved record lands in the cached months and is returned; a refusal is thrown, and kept in the state
  // (lateSaveFailure) when `asker` has gone meanwhile. This notifier's own work, as above.
  engine::Task<std::shared_ptr<const CalendarSource>> saveEvent(std::shared_ptr<const CalendarSource> event,
                                                                EventDraft draft,
                                                                std::optional<std::string> scope,
                                                                engine::AliveToken::Weak asker);

  // The event sheet's delete of the event `id` (`scope` for a series): what the service deleted with it
  // leaves the cached months and both action lists, also when the sheet that asked has gone meanwhile, and
  // is returned; a refusal is thrown and changes nothing. This notifier's own work, as above.
  engine::Task<std::vector<std::string>> deleteEvent(std::string id, std::optional<std::string> scope);
  // One event as the service holds it now (a series' master for "View series"); a failure, and an answer
  // that cannot be read as an event, is thrown.
  engine::Task<std::shared_ptr<const CalendarSource>> loadEvent(std::string id);

  // The months a view shows now: the selected month, and in the week mode also those of the dates six days
  // before and after the selected date.
  std::vector<std::string> shownMonthKeys() const;
  // The current record of a cached item, first match in cache order.
  std::shared_ptr<const CalendarSource> cachedSource(const std::string& id) const;

 private:
  void publishCache(MonthCache cache);
  void showMonthLoading(const std::string& key, TimePoint monthStart);
  void showMonthFailure(const std::string& key, TimePoint monthStart, std::exception_ptr failure, bool quiet);
  void showActionStatus(const std::string& id, const std::string& status);
  engine::Task<void> sendActionStatus(std::string id, std::string status, std::string previous);
  engine::Task<std::shared_ptr<const CalendarSource>> sendEvent(std::shared_ptr<const CalendarSource> event,
                                                                EventDraft draft,
                                                                std::optional<std::string> scope,
                                                                engine::AliveToken::Weak asker);
  engine::Task<std::vector<std::string>> sendDelete(std::string id, std::optional<std::string> scope);
  bool superseded(const std::string& key, int generation, const std::optional<std::string>& category) const;
  void scheduleSeriesReload();
  void reloadAfterSeriesChange();
  // Removes `ids` from every month of `cache`; true when an item went.
  static bool removeFrom(MonthCache& cache, const std::set<std::string>& ids);

  std::shared_ptr<ApiClient> api_;
  std::map<std::string, int> latestGeneration_;
  std::map<std::string, int> inFlight_;
  // The full months whose new live items were left out, each logged once.
  std::set<std::string> fullMonthsLogged_;
  engine::Timer seriesDebounce_;
  engine::Timer seriesMaxWait_;
};

inline const engine::NotifierProvider<CalendarNotifier> calendarProvider{"calendarProvider"};

// The calendar's share of the reset at a new signed-in stretch: the month cache and the user calendars, both
// account data (its `calendar` slot), and the item its detail pane shows (the `selectedAction` slot).
void registerCalendarResets(UserScopedResets& resets);

}  // namespace velmora::calendar
