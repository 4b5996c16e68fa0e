#pragma once

// ActionsSearchNotifier (actionsSearchProvider): the full-text search over action items and events behind
// the actions screen's search field. Typing waits 300 ms of quiet before it searches; each search asks for
// the first page of "/me/actions/search/unified", and loadMore() appends the next one. Hits are light
// records (ActionEventSearchResult); the results view turns them into rows and opens the full item.
//
//   ActionsSearchNotifier& search = container.read(actionsSearchProvider.notifier());
//   search.setFullTextQuery(text);                 // every change of the field
//   engine::spawn(search.search(), alive_);        // refresh, retry, after an opened item changed
//
// Every keystroke and every search takes a new generation (loadMore keeps the current one), and an answer is
// applied only while its generation is current, so a page asked for before the query changed never lands.
// A live item change asks for the active search again with searchAgain(): one search runs at a time and
// one more is queued, so a burst of changes costs two searches, the last of which sees them all. A search's
// pages end at a cursor handed out before since its first page, at an empty page that still hands out a
// cursor, at kMaxPages pages and at kMaxHits hits (one log line), however often loadMore() is called.

#include <cstddef>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/utils/utc_instant.h"
#include "clientcore/features/actions/records/action_search_records.h"
#include "engine/async/coalescing_refresh.h"
#include "engine/async/debouncer.h"
#include "engine/async/latest_wins.h"
#include "engine/state/notifier.h"
#include "engine/state/notifier_provider.h"
#include "engine/state/page_guard.h"

namespace velmora::actions {

// The fields a structured condition of the search may name; the request builder reads these four.
enum class ActionFilterField { status, category, actor, dateRange };

struct FilterCondition {
  ActionFilterField field = ActionFilterField::status;
  std::optional<std::string> value;
  std::optional<std::string> secondValue;
  bool operator==(const FilterCondition&) const = default;
};

enum class SearchItemType { all };

struct ActionsSearchState {
  std::string fullTextQuery;
  std::vector<FilterCondition> filters;
  SearchItemType itemType = SearchItemType::all;
  bool isAdvancedMode = false;
  bool isExpanded = false;
  bool isSearchActive = false;
  std::vector<ActionEventSearchResult> results;
  std::optional<std::string> nextCursor;
  std::int64_t totalHits = 0;
  bool isLoading = false;
  bool isLoadingMore = false;
  std::exception_ptr error;

  bool hasFilters() const { return !filters.empty() || !fullTextQuery.empty(); }
  bool operator==(const ActionsSearchState&) const = default;
};

// The query of a search: "q", then the conditions' keys (a later one of a key wins), dates as YYYY-MM-DD.
std::map<std::string, std::string> searchQueryParameters(const ActionsSearchState& state);
// The date of a date-time text as "2024-03-05", from its own fields; empty when it is no date-time.
std::string searchDate(const std::string& dateTime);

class ActionsSearchNotifier : public engine::Notifier<ActionsSearchState> {
 public:
  static constexpr std::size_t kMaxPages = 100;
  static constexpr std::size_t kMaxHits = 5'000;

  ActionsSearchNotifier(engine::Ref ref, std::shared_ptr<ApiClient> api);

  void setFullTextQuery(std::string query);
  void setExpanded(bool expanded);
  void clearSearch();
  engine::Task<void> search();
  engine::Task<void> loadMore();
  // After a live change of an item: the active search runs again (coalesced); nothing when none is active.
  void searchAgain();

 private:
  engine::Task<void> searchIfActive();

  std::shared_ptr<ApiClient> api_;
  engine::LatestWins generations_;
  engine::Debouncer typing_;
  engine::CoalescingRefresh<> again_;
  // The stop rules of the current search's pages, from its first page on.
  engine::PageGuard<std::string> pages_{"ActionsSearch", {.pages = kMaxPages, .items = kMaxHits}};
};

inline const engine::NotifierProvider<ActionsSearchNotifier> actionsSearchProvider{
    "actionsSearchProvider", [](engine::Ref& ref) {
      return std::make_unique<ActionsSearchNotifier>(ref, ref.watch(apiClientProvider));
    }};

}  // namespace velmora::actions
