#include "clientcore/features/conversations/state/conversations_search_notifier.h"

#include <chrono>
#include <cstdio>
#include <utility>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/logging/dev_logger.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/json/json_reader.h"

namespace velmora::conversations {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

constexpr std::string_view kLogger = "ConversationsSearch";

struct SearchPage {
  std::vector<ConversationSearchResult> hits;
  std::optional<std::string> next;
  std::int64_t totalHits = 0;
};

SearchPage readSearchPage(const json& body) {
  const engine::JsonReader in(body);
  SearchPage page;
  if (const auto items = body.find("items"); items != body.end() && !items->is_null()) {
    if (!items->is_array()) throw JsonTypeError("\"items\" as a list");
    for (const json& hit : *items) page.hits.push_back(ConversationSearchResult::fromJson(hit));
  }
  page.next = in.optional<std::string>("next_cursor");
  page.totalHits = in.optionalOr<std::int64_t>("total_hits", 0);
  return page;
}

engine::Task<SearchPage> fetchSearchPage(std::shared_ptr<ApiClient> api,
                                         ApiClient::ConversationSearch search) {
  engine::Task<json> request = api->searchConversations(std::move(search));
  const json body = co_await std::move(request);
  co_return readSearchPage(body);
}

// year-MM-dd of a date-time as written, without a change of zone.
std::optional<std::string> dayOf(const std::string& text) {
  if (!utils::parseDateTime(text) || text.size() < 10) return std::nullopt;
  return text.substr(0, 10);
}

}  // namespace

ConversationSearchResult ConversationSearchResult::fromJson(const json& hit) {
  if (!hit.is_object()) throw JsonTypeError("search hits as objects");
  const engine::JsonReader in(hit);
  ConversationSearchResult result;
  result.conversationId = in.required<std::string>("conversation_id");
  result.title = in.optional<std::string>("title");
  result.summary = in.optional<std::string>("summary");
  result.type = in.optional<std::string>("type");
  result.actor = in.optional<std::string>("actor");
  const std::string created = in.required<std::string>("created_at");
  const std::optional<utils::UtcInstant> at = utils::parseDateTime(created);
  if (!at) throw FormatError("\"created_at\" is no date-time");
  result.createdAt = *at;
  (void)in.optional<std::vector<std::string>>("topics");
  (void)in.optional<std::string>("sentiment");
  (void)in.optional<std::int64_t>("duration_seconds");
  (void)in.optional<double>("score");
  return result;
}

json ConversationSearchResult::toConversationRecord() const {
  return {{"ConversationId", conversationId},
          {"Title", title ? json(*title) : json()},
          {"TranscriptSummary", summary ? json(*summary) : json()},
          {"conversation_type", type ? json(*type) : json()},
          {"Actor", actor ? json(*actor) : json()},
          {"CreatedAt", utils::formatUtcInstant(createdAt)}};
}

ConversationsSearchNotifier::ConversationsSearchNotifier(engine::Ref ref, std::shared_ptr<ApiClient> api)
    : Notifier(std::move(ref), ConversationsSearchState{}), api_(std::move(api)), debounce_(300ms) {}

void ConversationsSearchNotifier::setFullTextQuery(const std::string& query) {
  searches_.reset();
  ConversationsSearchState next = state();
  next.fullTextQuery = query;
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

ApiClient::ConversationSearch ConversationsSearchNotifier::parameters(
    std::optional<std::string> cursor) const {
  ApiClient::ConversationSearch search;
  if (!state().fullTextQuery.empty()) search.query = state().fullTextQuery;
  for (const ConversationFilterCondition& condition : state().filters) {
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
  engine::Task<SearchPage> fetching = fetchSearchPage(api_, parameters(std::nullopt));
  engine::JobOutcome<SearchPage> answer = co_await engine::settle(std::move(fetching));
  if (!ticket.current()) co_return;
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
    SearchPage page = answer.take();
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
  if (state().isLoading || !state().hasMore || !state().nextCursor) co_return;
  // A page of the search in progress: a new search (or a clear) drops it.
  const engine::LatestWins::Ticket ticket = searches_.join();
  {
    ConversationsSearchState next = state();
    next.isLoading = true;
    next.isLoadingMore = true;
    setState(std::move(next));
  }
  engine::Task<SearchPage> fetching = fetchSearchPage(api_, parameters(state().nextCursor));
  engine::JobOutcome<SearchPage> answer = co_await engine::settle(std::move(fetching));
  if (!ticket.current()) co_return;
  ConversationsSearchState next = state();
  next.isLoading = false;
  next.isLoadingMore = false;
  if (answer.failed()) {
    devLog("Failed to load more conversations", kLogger,
           {.level = LogLevel::error, .error = engine::describeException(answer.error())});
    next.error = answer.error();
  } else {
    SearchPage page = answer.take();
    const std::size_t received = page.hits.size();
    pages_.keep(next.results, std::move(page.hits));
    next.nextCursor = pages_.next(received, next.results.size(), std::move(page.next));
    next.hasMore = next.nextCursor.has_value();
  }
  setState(std::move(next));
}

}  // namespace velmora::conversations
