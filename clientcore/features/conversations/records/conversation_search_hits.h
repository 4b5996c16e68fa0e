#pragma once

// One page of the conversation search as GET "/me/conversations/search" answers it: "items", the hits (a
// list; null or absent for none), "next_cursor" (a text or null) and "total_hits" (a number, 0 when absent).
// A hit is read strictly: "conversation_id" and "created_at" (a date-time) always, "title", "summary",
// "type", "actor", "topics", "sentiment", "duration_seconds" and "score" when given, each of its type. A
// value of another type fails the whole page with a JsonDecodeError or JsonTypeError, a "created_at" that
// is no date-time with FormatError.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/utils/utc_instant.h"

namespace velmora::conversations {

struct ConversationSearchResult {
  std::string conversationId;
  std::optional<std::string> title;
  std::optional<std::string> summary;
  std::optional<std::string> type;
  std::optional<std::string> actor;
  utils::UtcInstant createdAt;

  // Throws on a hit that does not read.
  static ConversationSearchResult fromJson(const nlohmann::json& hit);
  // The record the feed's row shows for the hit.
  nlohmann::json toConversationRecord() const;
  bool operator==(const ConversationSearchResult&) const = default;
};

struct ConversationSearchPage {
  std::vector<ConversationSearchResult> hits;
  std::optional<std::string> next;
  std::int64_t totalHits = 0;

  // Throws for a body, "items" or member of another type; a hit that does not read is left out.
  static ConversationSearchPage fromJson(const nlohmann::json& body);
  bool operator==(const ConversationSearchPage&) const = default;
};

}  // namespace velmora::conversations
