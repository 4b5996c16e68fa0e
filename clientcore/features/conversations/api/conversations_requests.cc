/*
 * Assembles the queries of the feed, the search and the live transcript as well as the delete
 * request, and reads the answers into records. The two list reads hand their response to
 * readPageAnswer with a reader for the page, while the live transcript is parsed directly. Two
 * small helpers decide which optional filters reach a query. Each list call fetches one page and
 * keeps nothing, so following the cursor is left to the caller.
 */
#include "clientcore/features/conversations/api/conversations_requests.h"

#include <utility>

#include "clientcore/core/models/json/page_reader.h"

namespace velmora::conversations {
namespace {

namespace http = engine::http;

// Kept as text because it goes into the query as a string; both list reads send it.
constexpr std::string_view kPageSize = "20";

// Adds the parameter when the value is given.
void addGiven(http::QueryParameters& query, std::string name, const std::optional<std::string>& value) {
  // Only presence counts: a given "" is sent as an empty parameter, where addFilled would drop it.
  if (value) query.emplace_back(std::move(name), *value);
}

// Adds the parameter when the value is given and not empty.
void addFilled(http::QueryParameters& query, std::string name, const std::optional<std::string>& value) {
  // The test for empty text is the whole difference from addGiven: a search field holding "" adds
  // no parameter, so it does not act as a filter.
  if (value && !value->empty()) query.emplace_back(std::move(name), *value);
}

std::string conversationPath(const std::string& conversationId) {
  return "/me/conversations/" + ApiClient::segment(conversationId);
}

}  // namespace

// Every request is started into a local before it is awaited: GCC 12 mishandles temporaries inside a
// co_await expression.

engine::Task<FeedPage> getConversations(std::shared_ptr<ApiClient> api, FeedPageQuery page) {
  http::QueryParameters query{{"limit", std::string(kPageSize)}};
  addGiven(query, "cursor", page.cursor);
  addGiven(query, "type", page.type);
  addGiven(query, "actor", page.actor);
  engine::Task<http::HttpResponse> asking = api->get("/me/conversations", std::move(query));
  http::HttpResponse response = co_await std::move(asking);
  // The response moves into the reading coroutine and must not be used after this line.
  engine::Task<FeedPage> reading = readPageAnswer(std::move(response), PageShape::object, readFeedPage);
  co_return co_await std::move(reading);
}

engine::Task<ConversationSearchPage> searchConversations(std::shared_ptr<ApiClient> api,
                                                         ConversationSearchQuery search) {
  http::QueryParameters query;
  addFilled(query, "q", search.query);
  addFilled(query, "type", search.type);
  addFilled(query, "actor", search.actor);
  addFilled(query, "topic", search.topic);
  addFilled(query, "sentiment", search.sentiment);
  addFilled(query, "date_from", search.dateFrom);
  addFilled(query, "date_to", search.dateTo);
  query.emplace_back("limit", std::string(kPageSize));
  addFilled(query, "cursor", search.cursor);
  engine::Task<http::HttpResponse> asking = api->get("/me/conversations/search", std::move(query));
  http::HttpResponse response = co_await std::move(asking);
  engine::Task<ConversationSearchPage> reading =
      readPageAnswer(std::move(response), PageShape::object,
                     [](const nlohmann::json& body) { return ConversationSearchPage::fromJson(body); });
  co_return co_await std::move(reading);
}

engine::Task<LiveTranscript> getLiveTranscript(std::shared_ptr<ApiClient> api, std::string conversationId,
                                               std::int64_t since) {
  engine::http::QueryParameters query;
  if (since >= 1) query.emplace_back("since", std::to_string(since));
  engine::Task<engine::http::HttpResponse> sending =
      api->get(conversationPath(conversationId) + "/live-transcript", std::move(query));
  // The awaited response is a temporary that lives until the end of the full expression, so
  // fromJson has finished reading before it goes.
  co_return LiveTranscript::fromJson(ApiClient::object(co_await std::move(sending)));
}

engine::Task<void> deleteConversation(std::shared_ptr<ApiClient> api, std::string conversationId) {
  engine::Task<engine::http::HttpResponse> sending = api->del(conversationPath(conversationId));
  co_await std::move(sending);
}

}  // namespace velmora::conversations
