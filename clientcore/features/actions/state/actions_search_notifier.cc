/*
 * Turns the search state into query parameters, awaits one page at a time and folds the answer
 * back into the state. Typing reaches search() through a debouncer and live item changes through a
 * coalescing refresh; search() replaces the results, loadMore() appends to them. Both take a
 * generation ticket before they wait and drop the answer if the ticket has gone stale. They copy
 * the state afresh after the wait, because other calls may have changed it meanwhile.
 */
#include "clientcore/features/actions/state/actions_search_notifier.h"

#include <cstdio>
#include <utility>

#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/features/actions/api/actions_requests.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"

namespace velmora::actions {

namespace {

constexpr std::string_view kLog = "ActionsSearch";
constexpr auto kQuiet = std::chrono::milliseconds(300);

// A page of the search; the request is started into a local before it is awaited (GCC 12).
engine::Task<ActionsSearchPage> fetch(std::shared_ptr<ApiClient> api,
                                      std::map<std::string, std::string> query,
                                      std::optional<std::string> cursor) {
  engine::Task<ActionsSearchPage> request =
      searchActionsAndEvents(std::move(api), std::move(query), std::move(cursor));
  co_return co_await std::move(request);
}

}  // namespace

// A text such as "2024-03-05T23:30:00-08:00" keeps its own day, 2024-03-05, although in UTC it is
// already the 6th. A compact "20240305T1000" yields an empty string, because the scan needs the
// dashes.
std::string searchDate(const std::string& dateTime) {
  // The date-time's own fields, without a zone conversion: the first ten characters of an ISO date.
  if (!utils::parseDateTime(dateTime) || dateTime.size() < 10) return "";
  int year = 0, month = 0, day = 0;
  if (std::sscanf(dateTime.c_str(), "%d-%d-%d", &year, &month, &day) != 3) return "";
  char text[16];
  std::snprintf(text, sizeof text, "%d-%02d-%02d", year, month, day);
  return text;
}

std::map<std::string, std::string> searchQueryParameters(const ActionsSearchState& state) {
  std::map<std::string, std::string> query;
  if (!state.fullTextQuery.empty()) query["q"] = state.fullTextQuery;
  for (const FilterCondition& condition : state.filters) {
    switch (condition.field) {
      case ActionFilterField::status:
        if (condition.value) query["status"] = *condition.value;
        break;
      case ActionFilterField::category:
        if (condition.value) query["category"] = *condition.value;
        break;
      case ActionFilterField::actor:
        if (condition.value) query["actor"] = *condition.value;
        break;
      case ActionFilterField::dateRange:
        // A range is sent only when both ends are present and readable; with one end missing or
        // malformed neither key is written, so the search never gets a half-open range.
        if (condition.value && condition.secondValue) {
          const std::string from = searchDate(*condition.value);
          const std::string to = searchDate(*condition.secondValue);
          if (!from.empty() && !to.empty()) {
            query["date_from"] = from;
            query["date_to"] = to;
          }
        }
        break;
    }
  }
  return query;
}

ActionsSearchNotifier::ActionsSearchNotifier(engine::Ref ref, std::shared_ptr<ApiClient> api)
    : Notifier(std::move(ref), ActionsSearchState{}),
      api_(std::move(api)),
      typing_(kQuiet),
      again_("ActionsSearch.again", [this] { return searchIfActive(); }) {
  // Both the debounced call and the queued rerun capture this notifier, so they are cancelled when
  // the provider is disposed.
  this->ref().onDispose([this] {
    typing_.cancel();
    again_.cancel();
  });
}

void ActionsSearchNotifier::searchAgain() {
  if (state().isSearchActive) again_.request();
}

engine::Task<void> ActionsSearchNotifier::searchIfActive() {
  // The queued run comes after the first one's answer: the user may have cleared the search meanwhile.
  if (!state().isSearchActive) co_return;
  engine::Task<void> again = search();
  co_await std::move(again);
}

void ActionsSearchNotifier::setFullTextQuery(std::string query) {
  // Invalidates requests in flight at once, not after the quiet period, so an answer to the old
  // text can't land while the user is still typing.
  generations_.reset();
  ActionsSearchState next = state();
  next.fullTextQuery = std::move(query);
  // Loading is shown from the first keystroke on, which also makes loadMore() refuse to page with
  // the old query's cursor during the quiet period.
  next.isLoading = !next.fullTextQuery.empty() || !next.filters.empty();
  next.isLoadingMore = false;
  setState(std::move(next));
  // An emptied text is searched too: search() then takes its idle branch, which is what removes
  // the old results.
  typing_.call([this] { engine::spawn(search(), alive(), "ActionsSearch.search"); });
}

void ActionsSearchNotifier::setExpanded(bool expanded) {
  ActionsSearchState next = state();
  next.isExpanded = expanded;
  setState(std::move(next));
}

void ActionsSearchNotifier::clearSearch() {
  // The pending search must be cancelled as well as the running one invalidated, or it would still
  // start after the clear. The fresh state also collapses the field and drops the filters.
  typing_.cancel();
  generations_.reset();
  setState(ActionsSearchState{});
}

engine::Task<void> ActionsSearchNotifier::search() {
  // Taken before the filter check, so that a search without any condition also outdates the
  // requests still running.
  const engine::LatestWins::Ticket generation = generations_.begin();
  if (!state().hasFilters()) {
    ActionsSearchState idle = state();
    idle.isSearchActive = false;
    idle.results.clear();
    idle.totalHits = 0;
    idle.nextCursor.reset();
    idle.isLoading = false;
    idle.isLoadingMore = false;
    setState(std::move(idle));
    co_return;
  }
  // Earlier results stay in place while the first page loads; they are replaced or cleared only
  // once the answer is in.
  ActionsSearchState loading = state();
  loading.isSearchActive = true;
  loading.isLoading = true;
  loading.isLoadingMore = false;
  loading.error = nullptr;
  setState(std::move(loading));
  engine::Task<ActionsSearchPage> request = fetch(api_, searchQueryParameters(state()), std::nullopt);
  engine::Task<engine::JobOutcome<ActionsSearchPage>> settled = engine::settle(std::move(request));
  const engine::JobOutcome<ActionsSearchPage> outcome = co_await std::move(settled);
  // A stale answer leaves even the loading flags alone, since they now belong to whichever call
  // made it stale.
  if (!generation.current()) co_return;
  ActionsSearchState next = state();
  next.isLoading = false;
  if (outcome.failed()) {
    devLog("Failed to search actions/events", kLog,
           {.level = LogLevel::error, .error = engine::describeException(outcome.error())});
    next.results.clear();
    next.nextCursor.reset();
    next.error = outcome.error();
    setState(std::move(next));
    co_return;
  }
  const ActionsSearchPage& page = outcome.value();
  // The guard starts over before the first page is kept, so that cursors and page counts of the
  // previous search don't end this one early.
  pages_.restart();
  next.results.clear();
  pages_.keep(next.results, page.hits);
  next.totalHits = page.totalHits;
  // Comes after keep(), because the guard is given both the size of the page as received and the
  // number of results held with that page included.
  next.nextCursor = pages_.next(page.hits.size(), next.results.size(), page.nextCursor);
  setState(std::move(next));
}

engine::Task<void> ActionsSearchNotifier::loadMore() {
  // Without a cursor there is no further page, and while anything is loading a second request
  // would fetch the same page twice.
  if (state().isLoading || !state().nextCursor) co_return;
  // Joins the current generation instead of beginning one, so paging doesn't outdate the search it
  // belongs to, while a new search or keystroke outdates the paging.
  const engine::LatestWins::Ticket generation = generations_.join();
  ActionsSearchState loading = state();
  loading.isLoading = true;
  loading.isLoadingMore = true;
  loading.error = nullptr;
  setState(std::move(loading));
  engine::Task<ActionsSearchPage> request = fetch(api_, searchQueryParameters(state()), state().nextCursor);
  engine::Task<engine::JobOutcome<ActionsSearchPage>> settled = engine::settle(std::move(request));
  const engine::JobOutcome<ActionsSearchPage> outcome = co_await std::move(settled);
  if (!generation.current()) co_return;
  ActionsSearchState next = state();
  next.isLoading = false;
  next.isLoadingMore = false;
  if (outcome.failed()) {
    devLog("Failed to load more actions/events", kLog,
           {.level = LogLevel::error, .error = engine::describeException(outcome.error())});
    // Unlike a failed first page, this keeps the results and the cursor, so the next loadMore()
    // asks for the same page again.
    next.error = outcome.error();
    setState(std::move(next));
    co_return;
  }
  const ActionsSearchPage& page = outcome.value();
  pages_.keep(next.results, page.hits);
  next.nextCursor = pages_.next(page.hits.size(), next.results.size(), page.nextCursor);
  setState(std::move(next));
}

}  // namespace velmora::actions
