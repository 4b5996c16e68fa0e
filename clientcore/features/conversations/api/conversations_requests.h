#pragma once

// The requests only the conversations feature sends, on ApiClient's generic operations: the feed's pages,
// the search's pages, the live turns of a call still running and the deletion of a conversation. The
// conversation's id is one percent-encoded segment of the path. (The assistant chat's requests are in
// chat_requests.h.)

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "clientcore/core/api/api_client.h"
#include "clientcore/features/conversations/records/conversation_feed.h"
#include "clientcore/features/conversations/records/conversation_search_hits.h"
#include "clientcore/features/conversations/records/live_transcript.h"
#include "engine/async/task.h"

namespace velmora::conversations {

// The filters of one page of the feed; only the given ones are sent (a given empty text too).
struct FeedPageQuery {
  std::optional<std::string> actor;
  std::optional<std::string> cursor;
  std::optional<std::string> type;
};
// The filters of one page of the search; absent and empty ones are left out.
struct ConversationSearchQuery {
  std::optional<std::string> actor;
  std::optional<std::string> dateFrom;
  std::optional<std::string> dateTo;
  std::optional<std::string> query;
  std::optional<std::string> sentiment;
  std::optional<std::string> topic;
  std::optional<std::string> type;
  std::optional<std::string> cursor;
};

// GET "/me/conversations": "limit" 20, then "cursor", "type" and "actor" as given; read by readFeedPage
// (JsonTypeError for an answer that is no object).
engine::Task<FeedPage> getConversations(std::shared_ptr<ApiClient> api, FeedPageQuery page = {});
// GET "/me/conversations/search": "q", "type", "actor", "topic", "sentiment", "date_from", "date_to" as
// given, "limit" 20, then "cursor"; read by ConversationSearchPage::fromJson.
engine::Task<ConversationSearchPage> searchConversations(std::shared_ptr<ApiClient> api,
                                                         ConversationSearchQuery search = {});

// GET "/me/conversations/{id}/live-transcript", with "since" when `since` is 1 or more.
engine::Task<LiveTranscript> getLiveTranscript(std::shared_ptr<ApiClient> api, std::string conversationId,
                                               std::int64_t since);
// DELETE "/me/conversations/{id}"; the answer is not read.
engine::Task<void> deleteConversation(std::shared_ptr<ApiClient> api, std::string conversationId);

}  // namespace velmora::conversations
