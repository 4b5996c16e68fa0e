#pragma once

// The full-text search of the conversations: the query typed into the search bar, 300 ms of quiet, then the
// first page of hits from the service; further pages on request; whether the bar is open.
//
//   auto& search = container.read(conversationsSearchProvider.notifier());
//   search.setFullTextQuery("dentist");   // searches 300 ms after the last keystroke
//   search.loadMore();                    // the next page of hits
//   search.clearSearch();                 // back to the initial state, bar closed
//
// Only the latest search lands: every keystroke, clear and search ends the round of the one before (a
// LatestWins), and an answer (or failure) of an older one is dropped; a page asked for by loadMore is
// dropped when a new search started meanwhile. A hit that does not read (no "conversation_id", a "created_at"
// that is no date-time, a value of the wrong type) fails the whole page: a first page leaves no results and
// the error, a later page keeps the hits and the cursor so that loadMore tries it again. Nothing is rethrown.
// A search's pages end at a cursor handed out before since its first page, at an empty page that still hands
// out a cursor, at kMaxPages pages and at kMaxHits hits (one log line), however often loadMore() is called.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/features/conversations/api/conversations_requests.h"
#include "clientcore/features/conversations/records/conversation_search_hits.h"
#include "engine/async/alive_token.h"
#include "engine/async/debouncer.h"
#include "engine/async/latest_wins.h"
#include "engine/async/task.h"
#include "engine/state/notifier.h"
#include "engine/state/notifier_provider.h"
#include "engine/state/page_guard.h"

namespace velmora::conversations {

enum class ConversationFilterField { type, actor, topic, sentiment, dateRange };

// One structured condition of the search (none of the screens adds one yet; clearAllFilters empties them).
struct ConversationFilterCondition {
  ConversationFilterField field = ConversationFilterField::type;
  std::string value;
  std::optional<std::string> secondValue;
  bool operator==(const ConversationFilterCondition&) const = default;
};

struct ConversationsSearchState {
  std::string fullTextQuery;
  std::vector<ConversationFilterCondition> filters;
  bool isExpanded = false;
  bool isSearchActive = false;
  std::vector<ConversationSearchResult> results;
  std::optional<std::string> nextCursor;
  std::int64_t totalHits = 0;
  bool isLoading = false;
  bool isLoadingMore = false;
  bool hasMore = true;
  std::exception_ptr error;

  bool hasFilters() const { return !filters.empty() || !fullTextQuery.empty(); }
  // A query or a condition is set: the feed shows the results in place of its rows.
  bool isActive() const { return hasFilters(); }
  bool operator==(const ConversationsSearchState&) const = default;
};

class ConversationsSearchNotifier : public engine::Notifier<ConversationsSearchState> {
 public:
  static constexpr std::size_t kMaxPages = 100;
  static constexpr std::size_t kMaxHits = 5'000;

  ConversationsSearchNotifier(engine::Ref ref, std::shared_ptr<ApiClient> api);

  void setFullTextQuery(const std::string& query);
  void setExpanded(bool expanded);
  void clearSearch();
  void clearAllFilters();
  engine::Task<void> search();
  engine::Task<void> loadMore();

 private:
  ConversationSearchQuery parameters(std::optional<std::string> cursor) const;

  std::shared_ptr<ApiClient> api_;
  engine::LatestWins searches_;
  engine::Debouncer debounce_;
  // The stop rules of the current search's pages, from its first page on.
  engine::PageGuard<std::string> pages_{"ConversationsSearch", {.pages = kMaxPages, .items = kMaxHits}};
};

inline const engine::NotifierProvider<ConversationsSearchNotifier> conversationsSearchProvider{
    "conversationsSearchProvider", [](engine::Ref& ref) {
      return std::make_unique<ConversationsSearchNotifier>(ref, ref.watch(apiClientProvider));
    }};

}  // namespace velmora::conversations
