/*
 * Builds the rows of the feed and of a search from conversation records. Search hits are first
 * turned into feed records, so both kinds of row pass through fromJson and follow the same rules.
 */
#include "clientcore/features/conversations/records/conversation_row.h"

#include <utility>

namespace velmora::conversations {

ConversationRow ConversationRow::fromJson(nlohmann::json record) {
  ConversationRow row{.seed = ConversationSeed(std::move(record))};
  // Read from the seed, because `record` has been moved from.
  row.id = textAt(row.seed.record, "ConversationId").value_or("");
  row.actor = conversationActor(row.seed.record);
  row.kind = conversationKindOf(row.seed.record);
  return row;
}

ConversationRow ConversationRow::ofSearchHit(const ConversationSearchResult& hit) {
  return fromJson(hit.toConversationRecord());
}

std::vector<ConversationRow> ConversationRow::listOf(const std::vector<nlohmann::json>& records,
                                                     const std::vector<ConversationRow>& earlier) {
  std::vector<ConversationRow> rows;
  rows.reserve(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    // Matching is by place: a record inserted at the front shifts the others, and they are read
    // again.
    if (i < earlier.size() && earlier[i].seed.record == records[i]) {
      rows.push_back(earlier[i]);
    } else {
      rows.push_back(fromJson(records[i]));
    }
  }
  return rows;
}

}  // namespace velmora::conversations
