/*
 * Runs the conversation search by copying the current state, changing the copy and publishing it
 * with setState. A keystroke marks the state as loading at once and leaves search() to run after
 * the quiet time; search() fetches the first page, and loadMore() adds further ones from the
 * cursor held in the state. Both hold a ticket of searches_ across their wait and check it
 * afterwards, so an overtaken answer changes nothing. After each page that arrives, pages_ settles
 * whether there is a cursor to go on from.
 */
#include "clientcore/features/conversations/state/conversations_search_notifier.h"

#include <chrono>
#include <cstdio>
#include <utility>

#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/utils/utc_instant.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"

namespace velmora::conversations {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kLogger = "ConversationsSearch";

// year-MM-dd of a date-time as written, without a change of zone.
std::optional<std::string> dayOf(const std::string& text) {
  // A text that parses but is shorter than ten characters gives nothing, rather than part of a
  // day.
  if (!utils::parseDateTime(text) || text.size() < 10) return std::nullopt;
  return text.substr(0, 10);
}

}  // namespace

ConversationsSearchNotifier::ConversationsSearchNotifier(engine::Ref ref, std::shared_ptr<ApiClient> api)
    : Notifier(std::move(ref), ConversationsSearchState{}), api_(std::move(api)), debounce_(300ms) {}

void ConversationsSearchNotifier::setFullTextQuery(const std::string& query) {
  // The round in flight ends now, not after the quiet time, so an answer to the old query cannot
  // land under the new one. An overtaken loadMore leaves the state alone, which is why
  // isLoadingMore is cleared here.
  searches_.reset();
  ConversationsSearchState next = state();
  next.fullTextQuery = query;
  // Loading shows during the quiet time already, and loadMore returns at once while it does. With
  // an empty query and no conditions it is false, and the delayed search() then empties the
  // results.
  next.isLoading = !query.empty() || !next.filters.empty();
  next.isLoadingMore = false;
  setState(std::move(next));
  debounce_.call([this] { engine::spawn(search(), alive(), "conversation search"); });
}

void ConversationsSearchNotifier::setExpanded(bool expanded) {
  ConversationsSearchState next = state();
  next.isExpanded = expanded;
  setState(std::move(next));
}

void ConversationsSearchNotifier::clearSearch() {
  // Without this, a search typed just before the clear would still run after it.
  debounce_.cancel();
  searches_.reset();
  setState(ConversationsSearchState{});
}

void ConversationsSearchNotifier::clearAllFilters() {
  ConversationsSearchState next = state();
  next.filters.clear();
  setState(std::move(next));
  if (!state().fullTextQuery.empty()) {
    engine::spawn(search(), alive(), "conversation search");
  } else {
    clearSearch();
  }
}

ConversationSearchQuery ConversationsSearchNotifier::parameters(std::optional<std::string> cursor) const {
  ConversationSearchQuery search;
  if (!state().fullTextQuery.empty()) search.query = state().fullTextQuery;
  for (const ConversationFilterCondition& condition : state().filters) {
    // Conditions on the same field do not combine: the later one overwrites the earlier, so actor
    // A followed by actor B searches for B.
    switch (condition.field) {
      case ConversationFilterField::type:
        search.type = condition.value;
        break;
      case ConversationFilterField::actor:
        search.actor = condition.value;
        break;
      case ConversationFilterField::topic:
        search.topic = condition.value;
        break;
      case ConversationFilterField::sentiment:
        search.sentiment = condition.value;
        break;
      case ConversationFilterField::dateRange:
        // A range counts only when both ends are there and readable; otherwise neither date is
        // sent.
        if (condition.secondValue) {
          const std::optional<std::string> from = dayOf(condition.value);
          const std::optional<std::string> to = dayOf(*condition.secondValue);
          if (from && to) {
            search.dateFrom = from;
            search.dateTo = to;
          }
        }
        break;
    }
  }
  search.cursor = std::move(cursor);
  return search;
}

engine::Task<void> ConversationsSearchNotifier::search() {
  // Taken before the check for an empty search, so that a round still under way ends in that case
  // too.
  const engine::LatestWins::Ticket ticket = searches_.begin();
  if (!state().hasFilters()) {
    ConversationsSearchState next = state();
    next.isSearchActive = false;
    next.results.clear();
    next.totalHits = 0;
    next.hasMore = false;
    next.isLoading = false;
    next.isLoadingMore = false;
    setState(std::move(next));
    co_return;
  }
  {
    ConversationsSearchState next = state();
    next.isSearchActive = true;
    next.isLoading = true;
    next.isLoadingMore = false;
    next.error = nullptr;
    setState(std::move(next));
  }
  engine::Task<ConversationSearchPage> fetching = searchConversations(api_, parameters(std::nullopt));
  engine::JobOutcome<ConversationSearchPage> answer = co_await engine::settle(std::move(fetching));
  if (!ticket.current()) co_return;
  // Read afresh after the wait: setExpanded may have changed the state meanwhile, and a copy from
  // before would undo that.
  ConversationsSearchState next = state();
  next.isLoading = false;
  if (answer.failed()) {
    devLog("Failed to search conversations", kLogger,
           {.level = LogLevel::error, .error = engine::describeException(answer.error())});
    next.results.clear();
    next.hasMore = false;
    next.error = answer.error();
    next.nextCursor.reset();
  } else {
    ConversationSearchPage page = answer.take();
    // Counted before the hits are moved away, as the vector's size cannot be relied on afterwards.
    const std::size_t received = page.hits.size();
    pages_.restart();
    next.results.clear();
    pages_.keep(next.results, std::move(page.hits));
    next.nextCursor = pages_.next(received, next.results.size(), std::move(page.next));
    next.totalHits = page.totalHits;
    next.hasMore = next.nextCursor.has_value();
  }
  setState(std::move(next));
}

engine::Task<void> ConversationsSearchNotifier::loadMore() {
  // hasMore starts out true, so the cursor is checked too: before a first page there is none to go
  // on from.
  if (state().isLoading || !state().hasMore || !state().nextCursor) co_return;
  // A page of the search in progress: a new search (or a clear) drops it.
  const engine::LatestWins::Ticket ticket = searches_.join();
  {
    ConversationsSearchState next = state();
    next.isLoading = true;
    next.isLoadingMore = true;
    setState(std::move(next));
  }
  engine::Task<ConversationSearchPage> fetching = searchConversations(api_, parameters(state().nextCursor));
  engine::JobOutcome<ConversationSearchPage> answer = co_await engine::settle(std::move(fetching));
  if (!ticket.current()) co_return;
  ConversationsSearchState next = state();
  next.isLoading = false;
  next.isLoadingMore = false;
  if (answer.failed()) {
    devLog("Failed to load more conversations", kLogger,
           {.level = LogLevel::error, .error = engine::describeException(answer.error())});
    // The cursor and hasMore stay as they were, so the next call asks for the same page again.
    next.error = answer.error();
  } else {
    ConversationSearchPage page = answer.take();
    const std::size_t received = page.hits.size();
    pages_.keep(next.results, std::move(page.hits));
    next.nextCursor = pages_.next(received, next.results.size(), std::move(page.next));
    next.hasMore = next.nextCursor.has_value();
  }
  setState(std::move(next));
}

}  // namespace velmora::conversations
