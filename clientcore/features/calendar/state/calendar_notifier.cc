/*
 * Keeps the calendar's months in a cache keyed by month and loads, edits and reloads them. Cached
 * months are shared with states already published, so a change copies the month, swaps the copy
 * into a copied cache and publishes that. Each load takes a generation number for its month, and
 * its result counts only while that number is the latest and the category is unchanged. User edits
 * go to the service from here and are then filed like live records; a change to a series also
 * schedules a delayed reload of the shown months.
 */
#include "clientcore/features/calendar/state/calendar_notifier.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <iterator>
#include <tuple>
#include <utility>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/providers/actions_providers.h"
#include "clientcore/features/calendar/api/calendar_requests.h"
#include "clientcore/features/calendar/state/calendars_notifier.h"
#include "clientcore/features/calendar/state/selected_calendar_item.h"
#include "engine/async/errors.h"
#include "engine/async/run_owned.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/async/when_all.h"

namespace velmora::calendar {
namespace {

std::string isoDay(i18n::LocalDate date) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", date.year, date.month, date.day);
  return buffer;
}

// The state's loading flag is derived from all cached months, so one finished load does not clear
// it while another month still shows a load.
bool anyLoading(const MonthCache& cache) {
  return std::any_of(cache.begin(), cache.end(), [](const auto& entry) { return entry.second->isLoading; });
}

struct LoadedMonth {
  DayItems items;
  std::size_t received = 0;
};

// Merges both searches into lists by day of the month, each sorted by itemOrder. The received
// count is taken before filtering, so the log can report more items than the month shows.
LoadedMonth placeInMonth(std::vector<CalendarItem> events, std::vector<CalendarItem> actions,
                         i18n::LocalDate first) {
  LoadedMonth out;
  out.received = events.size() + actions.size();
  std::vector<CalendarItem> items = std::move(events);
  items.insert(items.end(), std::make_move_iterator(actions.begin()), std::make_move_iterator(actions.end()));
  for (CalendarItem& item : items) {
    const i18n::LocalDate day = i18n::localDateOf(item.startTime);
    // The day is the local one, so an item the search returned can start outside the month here:
    // one that starts on 1 April local time is dropped from March, not filed under March's day 1.
    if (day.year != first.year || day.month != first.month) continue;
    out.items[day.day].push_back(std::move(item));
  }
  // The sort is stable and events were put in before actions, so items that itemOrder treats as
  // equal keep events first.
  for (auto& [day, list] : out.items) std::stable_sort(list.begin(), list.end(), itemOrder);
  return out;
}

}  // namespace

// Follows the cursor from page to page until the guard gives none back. The parameters are taken
// by value because the coroutine still needs them after its caller has moved on.
engine::Task<std::vector<CalendarItem>> searchAllPages(std::shared_ptr<ApiClient> api, bool events,
                                                       std::optional<std::string> category, std::string from,
                                                       std::string to) {
  std::vector<CalendarItem> results;
  CalendarSearch search{.category = std::move(category), .cursor = std::nullopt, .from = from, .to = to};
  engine::PageGuard<std::string> guard(events ? "calendar month events" : "calendar month actions",
                                       kMonthSearchLimits);
  for (;;) {
    const TimePoint now = std::chrono::system_clock::now();
    engine::Task<CalendarSearchPage> request =
        events ? searchEvents(api, search, now) : searchActions(api, search, now);
    CalendarSearchPage page = co_await std::move(request);
    for (CalendarItem& one : page.items) {
      // Items beyond the guard's room are left out, so the result stays within the item limit even
      // when the last page is larger than the space left.
      if (guard.room(results.size()) > 0) results.push_back(std::move(one));
    }
    // The guard sees both what the page received and what was kept, and it decides whether the
    // next cursor is followed; an empty one ends the loop.
    search.cursor = guard.next(page.received, results.size(), std::move(page.nextCursor));
    if (!search.cursor) break;
  }
  co_return results;
}

// The parameter ref has been moved into the base by the time api_ is set, so the client is watched
// through this->ref().
CalendarNotifier::CalendarNotifier(engine::Ref ref)
    : Notifier(std::move(ref), CalendarState{.selectedDate = std::chrono::system_clock::now()}),
      api_(this->ref().watch(apiClientProvider)) {}

// Publishes a changed cache with a matching loading flag. The flag has to be computed before the
// cache is moved into the new state.
void CalendarNotifier::publishCache(MonthCache cache) {
  CalendarState next = state();
  next.isLoading = anyLoading(cache);
  next.monthCache = std::move(cache);
  setState(std::move(next));
}

// Tells a load that its result no longer counts. If a month's load 4 is followed by load 5, load 4
// finds 5 as the latest and drops its answer, whichever of them finishes first. The category is
// compared too, because a change of category does not raise the generations of other months.
bool CalendarNotifier::superseded(const std::string& key, int generation,
                                  const std::optional<std::string>& category) const {
  if (!mounted()) return true;
  const auto latest = latestGeneration_.find(key);
  if (latest == latestGeneration_.end() || latest->second != generation) return true;
  return state().category != category;
}

// Loads one month, events and actions side by side, and replaces its cache entry. A quiet load
// shows no loading mark and leaves a month that is not loading untouched when it fails. Failures
// are stored on the month or logged, not thrown to the caller.
engine::Task<void> CalendarNotifier::loadMonth(TimePoint date, bool quiet) {
  const i18n::LocalDate day = i18n::localDateOf(date);
  const i18n::LocalDate first{day.year, day.month, 1};
  // Both bounds are days of the local month: any date in February 2024 gives 2024-02-01 to
  // 2024-02-29.
  const i18n::LocalDate last{day.year, day.month, i18n::daysInMonth(day.year, day.month)};
  const std::string key = monthKeyOf(first);
  const TimePoint monthStart = i18n::localMidnight(first);
  // latestGeneration_ says whose result counts, inFlight_ which load is still running. They are
  // separate because reloadAfterSeriesChange raises the generation without starting a load.
  const int generation = ++latestGeneration_[key];
  inFlight_[key] = generation;
  // The category is kept from the start of the load, so the check after the wait can tell whether
  // it changed meanwhile.
  const std::optional<std::string> category = state().category;

  if (!quiet) showMonthLoading(key, monthStart);

  engine::Task<std::vector<CalendarItem>> eventsLoop =
      searchAllPages(api_, true, category, isoDay(first), isoDay(last));
  engine::Task<std::vector<CalendarItem>> actionsLoop =
      searchAllPages(api_, false, category, isoDay(first), isoDay(last));
  // The two searches succeed or fail as one, so a month is never filled with its events but
  // without its actions.
  engine::Task<std::tuple<std::vector<CalendarItem>, std::vector<CalendarItem>>> both =
      engine::whenAll(std::move(eventsLoop), std::move(actionsLoop));
  // settle turns an exception into an outcome, so the code below runs after a failure too and can
  // clear inFlight_.
  engine::JobOutcome<std::tuple<std::vector<CalendarItem>, std::vector<CalendarItem>>> outcome =
      co_await engine::settle(std::move(both));

  // Clears the mark only if it is still this load's own. When load 5 has replaced load 4, the end
  // of load 4 must leave the mark 5, or reloadIfStale would start another load beside it.
  const auto endLoad = [this, &key, generation] {
    if (const auto found = inFlight_.find(key); found != inFlight_.end() && found->second == generation)
      inFlight_.erase(found);
  };
  if (superseded(key, generation, category)) {
    endLoad();
    co_return;
  }
  // Collects a failed request as well as an exception thrown while the answer is placed and
  // published, so both end in showMonthFailure.
  std::exception_ptr failure;
  if (!outcome.failed()) {
    try {
      auto [events, actions] = outcome.take();
      LoadedMonth loaded = placeInMonth(std::move(events), std::move(actions), first);
      // The cache is read again after the wait, so live items and other months that changed in the
      // meantime are not overwritten by an old copy.
      MonthCache cache = state().monthCache;
      auto entry = std::make_shared<CalendarMonthData>();
      entry->month = monthStart;
      entry->items = std::move(loaded.items);
      entry->loadedAt = engine::Clock::current().now();
      cache[key] = std::move(entry);
      publishCache(std::move(cache));
      devInfo("Calendar loaded month " + key + ": " + std::to_string(loaded.received) + " items" +
                  (quiet ? " (reload)" : ""),
              kLogName);
      endLoad();
      co_return;
    } catch (...) {
      failure = std::current_exception();
    }
  } else {
    failure = outcome.error();
  }
  devWarn("Calendar load error for " + key + ": " + engine::describeException(failure), kLogName);
  showMonthFailure(key, monthStart, failure, quiet);
  endLoad();
}

// The month shows what it held while it loads.
void CalendarNotifier::showMonthLoading(const std::string& key, TimePoint monthStart) {
  MonthCache cache = state().monthCache;
  auto entry = std::make_shared<CalendarMonthData>();
  entry->month = monthStart;
  // Carrying over loadedAt with the items keeps their age true: showing a load does not make old
  // items count as fresh.
  if (const auto found = cache.find(key); found != cache.end()) {
    entry->items = found->second->items;
    entry->loadedAt = found->second->loadedAt;
  }
  entry->isLoading = true;
  cache[key] = std::move(entry);
  CalendarState next = state();
  next.monthCache = std::move(cache);
  next.isLoading = true;
  setState(std::move(next));
}

// A failed load keeps the items shown before and stores its error; a quiet one changes only a month that
// shows a load.
void CalendarNotifier::showMonthFailure(const std::string& key, TimePoint monthStart,
                                        std::exception_ptr failure, bool quiet) {
  // This iterator points into the published state's own map, so it is read before publishCache
  // replaces that state.
  const auto current = state().monthCache.find(key);
  // A quiet load can overtake one that showed a loading mark. The overtaken load drops its result
  // without touching the month, so the quiet one has to clear the mark even when it fails.
  const bool entryLoading = current != state().monthCache.end() && current->second->isLoading;
  if (quiet && !entryLoading) return;
  MonthCache cache = state().monthCache;
  auto entry = std::make_shared<CalendarMonthData>();
  entry->month = monthStart;
  if (current != state().monthCache.end()) {
    entry->items = current->second->items;
    entry->loadedAt = current->second->loadedAt;
  }
  entry->error = failure;
  cache[key] = std::move(entry);
  publishCache(std::move(cache));
}

void CalendarNotifier::startLoad(TimePoint date, bool quiet) {
  engine::spawn(loadMonth(date, quiet), alive(), "calendar month");
}

// Completes when the load has ended. A failed load shows up as the month's error, so the caller
// has to look there.
engine::Task<void> CalendarNotifier::refresh() {
  engine::Task<void> load = loadMonth(state().selectedDate);
  co_await std::move(load);
}

// The months whose days can be on screen, selected month first and without duplicates. In week
// view, six days either way covers the week whichever weekday it starts on: 28 March gives 22
// March and 3 April, so March and April. A month may be named although the week does not quite
// reach it.
std::vector<std::string> CalendarNotifier::shownMonthKeys() const {
  std::vector<std::string> keys{state().selectedMonthKey()};
  if (state().viewMode == CalendarViewMode::week) {
    const i18n::LocalDate day = i18n::localDateOf(state().selectedDate);
    for (const int offset : {-6, 6}) {
      const std::string key = monthKeyOf(i18n::addDays(day, offset));
      if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    }
  }
  return keys;
}

// Loads the selected month visibly if it has no data; otherwise reloads the shown months quietly
// once they reach kStaleAfter. Neighbouring months without an entry are not started here.
void CalendarNotifier::reloadIfStale() {
  if (!state().currentMonthData()) {
    startLoad(state().selectedDate, false);
    return;
  }
  const engine::Clock::TimePoint now = engine::Clock::current().now();
  for (const std::string& key : shownMonthKeys()) {
    const auto found = state().monthCache.find(key);
    // A month with a load under way is skipped, since a second load would only make the first
    // one's answer void.
    if (found == state().monthCache.end() || inFlight_.contains(key)) continue;
    const std::optional<engine::Clock::TimePoint> loadedAt = found->second->loadedAt;
    // An entry without loadedAt has never loaded successfully, so it counts as stale at any age.
    if (!loadedAt || now - *loadedAt >= kStaleAfter) startLoad(found->second->month, true);
  }
}

void CalendarNotifier::selectDate(TimePoint date) {
  CalendarState next = state();
  next.selectedDate = date;
  // The lookup has to happen before next is moved into setState.
  const bool cached = next.monthDataFor(date) != nullptr;
  setState(std::move(next));
  if (!cached) startLoad(date, false);
}

void CalendarNotifier::goToToday() { selectDate(std::chrono::system_clock::now()); }

void CalendarNotifier::setViewMode(CalendarViewMode mode) {
  CalendarState next = state();
  next.viewMode = mode;
  setState(std::move(next));
}

void CalendarNotifier::setLayout(CalendarLayout layout) {
  CalendarState next = state();
  next.layout = layout;
  setState(std::move(next));
}

void CalendarNotifier::setCategory(std::optional<std::string> category) {
  // An empty category means no filter, so going from none to an empty string counts as no change
  // and starts no load.
  if (category && category->empty()) category.reset();
  if (category == state().category) return;
  // Starts from a fresh state, so the cached months of the old category go at once. Only the date,
  // view mode, layout and new category are carried over; loads still running for the old category
  // are rejected by superseded.
  CalendarState next;
  next.selectedDate = state().selectedDate;
  next.viewMode = state().viewMode;
  next.layout = state().layout;
  next.isLoading = true;
  next.category = std::move(category);
  setState(std::move(next));
  // loadMonth takes the category from the state, so the new state has to be set first.
  startLoad(state().selectedDate, false);
}

// Removes the ids from every month of the given cache and tells whether there was a hit. Months
// without one keep their shared pointer; a month with one is copied once, however many of its days
// are hit.
bool CalendarNotifier::removeFrom(MonthCache& cache, const std::set<std::string>& ids) {
  bool removed = false;
  for (auto& [key, month] : cache) {
    std::shared_ptr<CalendarMonthData> changed;
    for (const auto& [day, list] : month->items) {
      const bool hit = std::any_of(list.begin(), list.end(),
                                   [&](const CalendarItem& item) { return ids.contains(item.id); });
      if (!hit) continue;
      if (!changed) changed = std::make_shared<CalendarMonthData>(*month);
      // The loop walks the old month while the copy is edited, so erasing does not disturb the
      // iteration. The old month is let go only after its last day.
      std::vector<CalendarItem>& kept = changed->items[day];
      std::erase_if(kept, [&](const CalendarItem& item) { return ids.contains(item.id); });
      removed = true;
    }
    if (changed) month = std::move(changed);
  }
  return removed;
}

namespace {

std::size_t heldItems(const CalendarMonthData& month) {
  std::size_t held = 0;
  for (const auto& [day, list] : month.items) held += list.size();
  return held;
}

}  // namespace

// Files an item under its current local day. It is first removed everywhere, because an update may
// have moved it to another day or month. With a move from March to April and only March cached, it
// just disappears from March.
void CalendarNotifier::upsertItem(const CalendarItem& item) {
  MonthCache cache = state().monthCache;
  const bool removed = removeFrom(cache, {item.id});
  const i18n::LocalDate day = i18n::localDateOf(item.startTime);
  const auto found = cache.find(monthKeyOf(day));
  // Only items not held before are refused by a full month; an update of a held one must still go
  // in, or the removal above would lose it. Returning without publishing is harmless here because
  // nothing was removed.
  if (found != cache.end() && !removed && heldItems(*found->second) >= kMonthSearchLimits.items) {
    // insert reports true only for a month not yet in the set, so a full month does not log a line
    // for every further live item.
    if (fullMonthsLogged_.insert(found->first).second)
      devWarn("Calendar: a month is full; its new live items wait for its next load", kLogName,
              {{"month", found->first}, {"held", kMonthSearchLimits.items}});
    return;
  }
  if (found != cache.end()) {
    auto changed = std::make_shared<CalendarMonthData>(*found->second);
    std::vector<CalendarItem>& list = changed->items[day.day];
    list.push_back(item);
    std::stable_sort(list.begin(), list.end(), itemOrder);
    found->second = std::move(changed);
    publishCache(std::move(cache));
  } else if (removed) {
    publishCache(std::move(cache));
  }
}

// A record that yields no calendar item can still belong to a series, so the reload is checked
// separately from the filing.
void CalendarNotifier::applyServerItem(const CalendarSource& record) {
  if (const std::optional<CalendarItem> item = CalendarItem::fromSource(record)) upsertItem(*item);
  if (record.belongsToSeries()) scheduleSeriesReload();
}

// Removes the ids and schedules a reload if a cached series is affected. The scan has to come
// before the removal, since afterwards the removed items could no longer tell that they belonged
// to one.
void CalendarNotifier::applyServerRemoval(const std::vector<std::string>& ids) {
  if (ids.empty()) return;
  const std::set<std::string> hit(ids.begin(), ids.end());
  bool series = false;
  for (const auto& [key, month] : state().monthCache) {
    for (const auto& [day, list] : month->items) {
      for (const CalendarItem& item : list) {
        const bool self = hit.contains(item.id) &&
                          (item.recurring.value_or(false) || (item.source && item.source->belongsToSeries()));
        // An occurrence can have its own id and name the deleted record as its master. If "m1" is
        // deleted and a cached item "x7" has the master "m1", removal by id leaves "x7" in place;
        // the reload brings the month in line with the service.
        const bool master =
            item.source && item.source->recurrenceMasterId && hit.contains(*item.source->recurrenceMasterId);
        series = series || self || master;
      }
    }
  }
  removeItems(hit);
  if (series) scheduleSeriesReload();
}

void CalendarNotifier::removeItems(const std::set<std::string>& ids) {
  if (ids.empty()) return;
  MonthCache cache = state().monthCache;
  removeFrom(cache, ids);
  publishCache(std::move(cache));
}

// Runs under the notifier's own alive token, so the send is not tied to the widget that asked for
// it.
engine::Task<void> CalendarNotifier::changeActionStatus(std::string id, std::string status,
                                                        std::string previous) {
  return engine::runOwned(alive(), sendActionStatus(std::move(id), std::move(status), std::move(previous)),
                          "calendar action status");
}

// The calendar and both action lists show the same record: a status goes to all three.
void CalendarNotifier::showActionStatus(const std::string& id, const std::string& status) {
  toggleItemStatus(id, status);
  ref().read(actionsFeedProvider.notifier()).toggleItemStatus(id, status);
  CategorizedActionsNotifier& lists = ref().read(categorizedActionsProvider.notifier());
  // Every status other than "completed" counts as not completed in the lists. This also serves the
  // way back: restoring a previous "completed" completes the item again.
  if (status == "completed") {
    lists.completeItemOptimistically(id);
  } else {
    lists.uncompleteItemOptimistically(id);
  }
}

// Shows the new status before the service answers. On failure the previous status goes back to all
// three places before the error is passed on, so the caller must give the status that was shown
// before.
engine::Task<void> CalendarNotifier::sendActionStatus(std::string id, std::string status,
                                                      std::string previous) {
  showActionStatus(id, status);
  engine::Task<void> request = updateActionStatus(api_, id, status);
  const engine::JobOutcome<void> outcome = co_await engine::settle(std::move(request));
  if (!outcome.failed()) co_return;
  showActionStatus(id, previous);
  std::rethrow_exception(outcome.error());
}

engine::Task<std::shared_ptr<const CalendarSource>> CalendarNotifier::saveEvent(
    std::shared_ptr<const CalendarSource> event, EventDraft draft, std::optional<std::string> scope,
    engine::AliveToken::Weak asker) {
  return engine::runOwned(alive(),
                          sendEvent(std::move(event), std::move(draft), std::move(scope), std::move(asker)),
                          "calendar event save");
}

// Creates an event when none is given and updates it otherwise; scope is used only for an update.
// The outcome is settled first so that a failure can be logged and recorded before it is rethrown.
engine::Task<std::shared_ptr<const CalendarSource>> CalendarNotifier::sendEvent(
    std::shared_ptr<const CalendarSource> event, EventDraft draft, std::optional<std::string> scope,
    engine::AliveToken::Weak asker) {
  // The saved record, or the failure.
  struct {
    std::shared_ptr<const CalendarSource> saved;
    std::exception_ptr failure;
  } result;
  if (event) {
    engine::Task<void> request = updateCalendarEvent(api_, event->id, draft, scope);
    const engine::JobOutcome<void> outcome = co_await engine::settle(std::move(request));
    result.failure = outcome.error();
    if (!outcome.failed()) {
      // An update returns no record, so the saved one is built from the old record and the draft.
      // Fields the draft does not set here, such as the id and the series data, stay as they were.
      // A new editable field has to be copied here too, or the calendar shows its old value until
      // a reload.
      CalendarSource updated = *event;
      updated.title = draft.title;
      updated.category = draft.category;
      updated.eventTime = draft.eventTime;
      updated.durationMinutes = draft.durationMinutes;
      updated.allDay = draft.allDay;
      updated.syncToExternal = draft.syncToExternal;
      updated.description = draft.description;
      updated.location = draft.location;
      updated.conferenceLink = draft.conferenceLink;
      updated.attendees = draft.attendees;
      result.saved = std::make_shared<const CalendarSource>(std::move(updated));
    }
  } else {
    engine::Task<CalendarSource> request = createCalendarEvent(api_, draft);
    engine::JobOutcome<CalendarSource> created = co_await engine::settle(std::move(request));
    result.failure = created.error();
    if (!created.failed()) result.saved = std::make_shared<const CalendarSource>(created.take());
  }
  if (result.saved) {
    // For a series this also schedules the reload, which brings in other occurrences the save may
    // have changed.
    applyServerItem(*result.saved);
  } else {
    devWarn("Calendar event save failed: " + engine::describeException(result.failure), kLogName);
    // Checked only after the answer, since the asker may have gone during the wait. The failure
    // then also goes into the state, with a count that rises each time so that two late failures
    // can be told apart.
    if (!asker) {
      CalendarState next = state();
      next.lateSaveFailure = result.failure;
      ++next.lateSaveFailures;
      setState(std::move(next));
    }
    std::rethrow_exception(result.failure);
  }
  co_return result.saved;
}

engine::Task<std::vector<std::string>> CalendarNotifier::deleteEvent(std::string id,
                                                                     std::optional<std::string> scope) {
  return engine::runOwned(alive(), sendDelete(std::move(id), std::move(scope)), "calendar event delete");
}

engine::Task<std::vector<std::string>> CalendarNotifier::sendDelete(std::string id,
                                                                    std::optional<std::string> scope) {
  engine::Task<std::vector<std::string>> request = deleteCalendarEvent(api_, std::move(id), std::move(scope));
  // A failed request throws here, before anything is removed, so the event stays in all lists. The
  // service's answer decides what goes, which with a scope can be more than the id asked for.
  const std::vector<std::string> deleted = co_await std::move(request);
  // The same records are in the actions lists: what the service deleted goes from all three.
  if (!deleted.empty()) {
    ref().read(actionsFeedProvider.notifier()).removeItems(deleted);
    ref().read(categorizedActionsProvider.notifier()).removeItems(deleted);
  }
  applyServerRemoval(deleted);
  co_return deleted;
}

// Fetches the record for the caller only; the month cache is not changed.
engine::Task<std::shared_ptr<const CalendarSource>> CalendarNotifier::loadEvent(std::string id) {
  engine::Task<nlohmann::json> request = api_->getEvent(std::move(id));
  const nlohmann::json body = co_await std::move(request);
  co_return std::make_shared<const CalendarSource>(CalendarSource::fromJson(body, "event"));
}

void CalendarNotifier::toggleItemStatus(const std::string& id, const std::string& status) {
  MonthCache cache = state().monthCache;
  for (auto& [key, month] : cache) {
    for (const auto& [day, list] : month->items) {
      for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].id != id) continue;
        auto changed = std::make_shared<CalendarMonthData>(*month);
        changed->items[day][i].status = status;
        // After this swap the loop's references belong to a replaced month, and publishing moves
        // the cache itself away, so the method has to return at once.
        month = std::move(changed);
        publishCache(std::move(cache));
        return;
      }
    }
  }
  publishCache(std::move(cache));
}

// Null can mean that the id is not cached or that its item carries no source.
std::shared_ptr<const CalendarSource> CalendarNotifier::cachedSource(const std::string& id) const {
  for (const auto& [key, month] : state().monthCache) {
    for (const auto& [day, list] : month->items) {
      for (const CalendarItem& item : list) {
        if (item.id == id) return item.source;
      }
    }
  }
  return nullptr;
}

// Each change restarts the short wait, so a burst leads to one reload. The longer wait is started
// only if it is not running, so a steady stream of changes cannot put the reload off without end.
void CalendarNotifier::scheduleSeriesReload() {
  seriesDebounce_.start(kSeriesDebounce, [this] { reloadAfterSeriesChange(); });
  if (!seriesMaxWait_.pending()) seriesMaxWait_.start(kSeriesMaxWait, [this] { reloadAfterSeriesChange(); });
}

void CalendarNotifier::reloadAfterSeriesChange() {
  // Either timer may have fired, so both are cancelled; otherwise the other would cause a second
  // reload.
  seriesDebounce_.cancel();
  seriesMaxWait_.cancel();
  if (!mounted()) return;
  const std::vector<std::string> shown = shownMonthKeys();
  MonthCache kept;
  std::string names;
  for (const auto& [key, month] : state().monthCache) {
    if (std::find(shown.begin(), shown.end(), key) != shown.end()) {
      kept.emplace(key, month);
      names += (names.empty() ? "" : ", ") + key;
    } else {
      // The month is dropped from the cache to be loaded anew when next needed. Raising its
      // generation keeps a load already under way from putting back data fetched before the series
      // changed.
      ++latestGeneration_[key];
    }
  }
  devInfo("Calendar series changed: reloading " + names, kLogName);
  std::vector<TimePoint> months;
  // The dates are collected before kept is moved into the state. With March and April shown but
  // only February and March cached, February is dropped, March is reloaded and April is not
  // started here.
  for (const auto& [key, month] : kept) months.push_back(month->month);
  publishCache(std::move(kept));
  for (const TimePoint month : months) startLoad(month, true);
}

void registerCalendarResets(UserScopedResets& resets) {
  resets.add(UserScopeSlot::calendar, {calendarProvider, calendarsProvider});
  resets.add(UserScopeSlot::selectedAction, {selectedCalendarItemProvider});
}

}  // namespace velmora::calendar
