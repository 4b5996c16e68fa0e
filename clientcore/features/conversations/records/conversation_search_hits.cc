/*
 * Reads a page of search results and can turn each hit back into a record shaped like the feed's,
 * which lets a row be built from it by the feed's own readers. Hits are read one by one through
 * readPageItems, while the body, the list and the paging members are checked for the page as a
 * whole.
 */
#include "clientcore/features/conversations/records/conversation_search_hits.h"

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/json/page_reader.h"
#include "engine/json/json_reader.h"

namespace velmora::conversations {

using nlohmann::json;

// Topics, sentiment, duration and score are read only for their type check and then discarded, so
// they can reject a hit without being part of the result.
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

// A missing text is written as null, which textAt reads as nothing. The key is still present, so
// ConversationDetail::hasTitle is true even for a hit without a title. The time goes back to text
// because conversationCreatedAt parses one.
json ConversationSearchResult::toConversationRecord() const {
  return {{"ConversationId", conversationId},
          {"Title", title ? json(*title) : json()},
          {"TranscriptSummary", summary ? json(*summary) : json()},
          {"conversation_type", type ? json(*type) : json()},
          {"Actor", actor ? json(*actor) : json()},
          {"CreatedAt", utils::formatUtcInstant(createdAt)}};
}

ConversationSearchPage ConversationSearchPage::fromJson(const json& body) {
  if (!body.is_object()) throw JsonTypeError("a search page object");
  const engine::JsonReader in(body);
  ConversationSearchPage page;
  if (const auto items = body.find("items"); items != body.end() && !items->is_null()) {
    if (!items->is_array()) throw JsonTypeError("\"items\" as a list");
    page.hits = readPageItems(*items, "conversation-search", UnreadableItems::skip,
                              [](const json& hit) { return ConversationSearchResult::fromJson(hit); });
  }
  page.next = in.optional<std::string>("next_cursor");
  // This is the number the service reports, not the size of `hits`, which holds this page alone.
  page.totalHits = in.optionalOr<std::int64_t>("total_hits", 0);
  return page;
}

}  // namespace velmora::conversations
