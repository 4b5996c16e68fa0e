/*
 * Fetches one page of the actions search and turns the answer into records. Filters and cursor
 * become query parameters first, then the response is awaited and its JSON body parsed. To go on,
 * a caller passes the cursor of the page before.
 */
#include "clientcore/features/actions/api/actions_requests.h"

#include <utility>

#include "engine/json/json_reader.h"

namespace velmora::actions {

namespace {

constexpr int kSearchPageSize = 20;

// Built outside the coroutine: GCC 12 mishandles an initializer list's backing array inside a coroutine body.
engine::http::QueryParameters searchParameters(const std::map<std::string, std::string>& query,
                                               const std::optional<std::string>& cursor) {
  engine::http::QueryParameters parameters;
  // Keys outside this list are dropped. A query with q "tax" and an empty status, and no cursor,
  // gives q=tax, limit=20.
  for (const char* name : {"q", "status", "category", "actor", "date_from", "date_to"}) {
    const auto found = query.find(name);
    if (found != query.end() && !found->second.empty()) parameters.emplace_back(name, found->second);
  }
  parameters.emplace_back("limit", std::to_string(kSearchPageSize));
  if (cursor && !cursor->empty()) parameters.emplace_back("cursor", *cursor);
  return parameters;
}

}  // namespace

// Arguments are taken by value: the coroutine then owns them and keeps the client alive across the
// wait.
engine::Task<ActionsSearchPage> searchActionsAndEvents(std::shared_ptr<ApiClient> api,
                                                       std::map<std::string, std::string> query,
                                                       std::optional<std::string> cursor) {
  engine::http::QueryParameters parameters = searchParameters(query, cursor);
  engine::Task<engine::http::HttpResponse> sending =
      api->get("/me/actions/search/unified", std::move(parameters));
  const nlohmann::json body = ApiClient::object(co_await std::move(sending));
  co_return ActionsSearchPage::fromJson(engine::JsonReader(body));
}

}  // namespace velmora::actions
