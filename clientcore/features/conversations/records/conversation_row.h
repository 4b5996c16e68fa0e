#pragma once

// ConversationRow: one row of the conversations feed or of a search, as the feed's list shows it: the
// record as the feed holds it (what opens the detail), read into what the row shows with the rules of the
// record's readers (conversation_record.h): its id ("ConversationId" when a text), its title, summary and
// time, the contact it was with (not "personal"), its kind and, for an AI receptionist's call, its outcome.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/models/capabilities/velmora_capability_visuals.h"
#include "clientcore/features/conversations/records/conversation_detail.h"
#include "clientcore/features/conversations/records/conversation_search_hits.h"

namespace velmora::conversations {

struct ConversationRow {
  ConversationSeed seed;
  std::string id;                    // "ConversationId" when a text, else empty
  std::optional<std::string> actor;  // conversationActor
  std::optional<ConversationKind> kind;

  static ConversationRow fromJson(nlohmann::json record);
  // A search result's row: the hit read as the feed's record of that conversation.
  static ConversationRow ofSearchHit(const ConversationSearchResult& hit);
  // The rows of `records`, taking the reading of each record that `earlier` holds at the same place (a next
  // page leaves the rows before it as they were) instead of reading it again.
  static std::vector<ConversationRow> listOf(const std::vector<nlohmann::json>& records,
                                             const std::vector<ConversationRow>& earlier = {});
  const ConversationDetail& shown() const { return seed.detail; }
  // The same record.
  bool operator==(const ConversationRow& other) const { return seed == other.seed; }
};

}  // namespace velmora::conversations
