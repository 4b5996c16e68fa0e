#include "clientcore/features/actions/state/actions_search_notifier.h"

#include <cstdio>
#include <utility>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/logging/dev_logger.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"

namespace velmora::actions {

namespace {

constexpr std::string_view kLog = "ActionsSearch";
constexpr auto kQuiet = std::chrono::milliseconds(300);

std::optional<utils::UtcInstant> dateTimeMember(const engine::JsonReader& in, std::string_view key) {
  const std::optional<std::string> text = in.optional<std::string>(key);
  if (!text) return std::nullopt;
  const std::optional<utils::UtcInstant> when = utils::parseDateTime(*text);
  if (!when) throw FormatError(in.path() + "." + std::string(key) + ": not a date-time");
  return when;
}

struct SearchPage {
  std::vector<ActionEventSearchResult> hits;
  std::int64_t totalHits = 0;
  std::optional<std::string> nextCursor;
};

SearchPage readPage(const nlohmann::json& body) {
  const engine::JsonReader in(body);
  SearchPage page;
  if (const std::optional<engine::JsonReader> items = in.optional<engine::JsonReader>("items")) {
    if (!items->isArray()) items->fail("expected an array");
    for (const engine::JsonReader& hit : items->elements())
      page.hits.push_back(ActionEventSearchResult::fromUnifiedJson(hit));
  }
  page.totalHits = in.optionalOr<std::int64_t>("total_hits", 0);
  page.nextCursor = in.optional<std::string>("next_cursor");
  return page;
}

std::optional<std::string> parameter(const std::map<std::string, std::string>& query, const char* key) {
  const auto found = query.find(key);
  if (found == query.end()) return std::nullopt;
  return found->second;
}

engine::Task<SearchPage> fetch(std::shared_ptr<ApiClient> api, std::map<std::string, std::string> query,
                               std::optional<std::string> cursor) {
  engine::Task<nlohmann::json> request = api->searchActionsUnified(
      parameter(query, "actor"), parameter(query, "category"), parameter(query, "date_from"),
      parameter(query, "date_to"), parameter(query, "q"), parameter(query, "status"), std::move(cursor));
  const nlohmann::json body = co_await std::move(request);
  co_return readPage(body);
}

}  // namespace

ActionEventSearchResult ActionEventSearchResult::fromUnifiedJson(const engine::JsonReader& in) {
  ActionEventSearchResult hit;
  hit.id = in.required<std::string>("id");
  hit.type = in.required<std::string>("type");
  hit.title = in.required<std::string>("title");
  hit.status = in.optional<std::string>("status");
  hit.category = in.optional<std::string>("category");
  hit.actor = in.optional<std::string>("actor");
  hit.startTime = dateTimeMember(in, "start_time");
  const std::optional<utils::UtcInstant> created = dateTimeMember(in, "created_at");
  if (!created) in.fail("created_at: required");
  hit.createdAt = *created;
  for (const char* key : {"description", "priority", "location", "outcome", "target_phone", "target_name"})
    (void)in.optional<std::string>(key);
  (void)in.optional<bool>("recurring");
  (void)dateTimeMember(in, "due_date");
  (void)dateTimeMember(in, "end_time");
  (void)in.optional<double>("score");
  return hit;
}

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
  generations_.reset();
  ActionsSearchState next = state();
  next.fullTextQuery = std::move(query);
  next.isLoading = !next.fullTextQuery.empty() || !next.filters.empty();
  next.isLoadingMore = false;
  setState(std::move(next));
  typing_.call([this] { engine::spawn(search(), alive(), "ActionsSearch.search"); });
}

void ActionsSearchNotifier::setExpanded(bool expanded) {
  ActionsSearchState next = state();
  next.isExpanded = expanded;
  setState(std::move(next));
}

void ActionsSearchNotifier::clearSearch() {
  typing_.cancel();
  generations_.reset();
  setState(ActionsSearchState{});
}

engine::Task<void> ActionsSearchNotifier::search() {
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
  ActionsSearchState loading = state();
  loading.isSearchActive = true;
  loading.isLoading = true;
  loading.isLoadingMore = false;
  loading.error = nullptr;
  setState(std::move(loading));
  engine::Task<SearchPage> request = fetch(api_, searchQueryParameters(state()), std::nullopt);
  engine::Task<engine::JobOutcome<SearchPage>> settled = engine::settle(std::move(request));
  const engine::JobOutcome<SearchPage> outcome = co_await std::move(settled);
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
  const SearchPage& page = outcome.value();
  pages_.restart();
  next.results.clear();
  pages_.keep(next.results, page.hits);
  next.totalHits = page.totalHits;
  next.nextCursor = pages_.next(page.hits.size(), next.results.size(), page.nextCursor);
  setState(std::move(next));
}

engine::Task<void> ActionsSearchNotifier::loadMore() {
  if (state().isLoading || !state().nextCursor) co_return;
  const engine::LatestWins::Ticket generation = generations_.join();
  ActionsSearchState loading = state();
  loading.isLoading = true;
  loading.isLoadingMore = true;
  loading.error = nullptr;
  setState(std::move(loading));
  engine::Task<SearchPage> request = fetch(api_, searchQueryParameters(state()), state().nextCursor);
  engine::Task<engine::JobOutcome<SearchPage>> settled = engine::settle(std::move(request));
  const engine::JobOutcome<SearchPage> outcome = co_await std::move(settled);
  if (!generation.current()) co_return;
  ActionsSearchState next = state();
  next.isLoading = false;
  next.isLoadingMore = false;
  if (outcome.failed()) {
    devLog("Failed to load more actions/events", kLog,
           {.level = LogLevel::error, .error = engine::describeException(outcome.error())});
    next.error = outcome.error();
    setState(std::move(next));
    co_return;
  }
  const SearchPage& page = outcome.value();
  pages_.keep(next.results, page.hits);
  next.nextCursor = pages_.next(page.hits.size(), next.results.size(), page.nextCursor);
  setState(std::move(next));
}

}  // namespace velmora::actions
