#pragma once

// The state of one opened conversation, one member per conversation id of conversationDetailProvider: the
// record (the service's JSON object, and what the detail page shows of it as a ConversationDetail), the
// fetch of the full record, and the live transcript buffer that collects the turns of a call still running,
// until an update brings the final "Transcript".
//
//   auto& detail = container.read(conversationDetailProvider(id).notifier());
//   detail.fetchIfNeeded(record);                 // the record the screen was opened with
//   detail.fetchDetails();                        // GET the full record: `fetching`, then it or `fetchError`
//   detail.applyTranscriptChunk(payload);         // "transcript_chunk"
//   detail.applyToolActivity(payload);            // "transcript_tool_started", "transcript_tool_activity"
//   detail.applyConversationUpdated(update);      // "conversation_updated"
//
// A chunk whose "seq" is not above the latest one taken is a repeat; one that leaves a gap asks for a fetch
// of the live transcript since the latest one (merged into the buffer as it stands when the answer arrives)
// and is applied at once. One such fetch runs at a time and one more is queued, from the earliest gap asked
// for meanwhile, so a burst of chunks with gaps costs two fetches. An update never empties a transcript
// already held. A payload value of the wrong type (a "turn_order" that is no integer, an "is_final" that is
// no truth value) throws before any change. The fetch of the full record runs as the notifier's own work (its
// answer lands after the page that asked has gone); a newer fetch wins over one still on its way, and a
// failed one keeps the record held.
//
// Members are made on first use (a live event for a conversation nobody opened makes one too) and live as
// long as the container; they are reset with the feed at sign-in (numbersAndFeeds), so one account's live
// transcripts never reach the next.

#include <chrono>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/models/calls/transcript_tool_activity.h"
#include "clientcore/features/conversations/records/conversation_detail.h"
#include "engine/async/coalescing_refresh.h"
#include "engine/async/latest_wins.h"
#include "engine/async/task.h"
#include "engine/state/notifier.h"
#include "engine/state/provider_family.h"

namespace velmora::conversations {

struct LiveTurn {
  std::string text;
  std::string speaker;
  std::int64_t startMs = 0;
  std::chrono::system_clock::time_point timestamp;
  bool operator==(const LiveTurn&) const = default;
};

struct ConversationDetailState {
  nlohmann::json conversation;  // null until seeded
  ConversationDetail detail;    // what the detail page shows of `conversation`
  // The fetch of the full record (fetchDetails): running, and how the latest one failed.
  bool fetching = false;
  std::exception_ptr fetchError;
  std::map<std::int64_t, LiveTurn> liveChunks;
  ToolActivityList liveActivities = emptyToolActivityList();
  std::string pendingPartial;
  std::string pendingSpeaker;
  std::optional<std::chrono::system_clock::time_point> pendingArrivedAt;
  std::int64_t latestSeq = 0;
  bool loading = true;
  std::exception_ptr error;

  bool isInProgress() const;
  // The member holds a record (a seed, a fetched record or an update).
  bool hasRecord() const { return conversation.is_object(); }
  bool hasLiveContent() const { return !liveChunks.empty() || !pendingPartial.empty(); }
  bool operator==(const ConversationDetailState&) const = default;
};

class ConversationDetailNotifier : public engine::Notifier<ConversationDetailState> {
 public:
  ConversationDetailNotifier(engine::Ref ref, std::shared_ptr<ApiClient> api, std::string conversationId);

  // Seeds the member with `seed` unless it holds a record; an in-progress record fetches the turns so far.
  engine::Task<void> fetchIfNeeded(nlohmann::json seed);
  void applyFetchedConversation(nlohmann::json record);
  // Fetches the full record and applies it (see above).
  engine::Task<void> fetchDetails();
  void applyTranscriptChunk(const nlohmann::json& payload);
  void applyConversationUpdated(const nlohmann::json& update);
  void applyToolActivity(const nlohmann::json& payload);

  const std::string& conversationId() const { return id_; }

 private:
  // Fetches the live turns since `since` and merges them in; a failure is logged and changes nothing.
  engine::Task<void> hydrateLiveBuffer(std::int64_t since);
  // hydrateLiveBuffer()'s fetch and merge; throws when the answer does not read.
  engine::Task<void> mergeLiveBuffer(std::int64_t since);
  engine::Task<void> hydrateFromGap();
  engine::Task<void> fetchRecord();

  // Sets `record` and its reading; a reading that throws changes nothing.
  static void setConversation(ConversationDetailState& next, nlohmann::json record);

  std::shared_ptr<ApiClient> api_;
  std::string id_;
  // The earliest "since" of the gaps asked for since the last fetch from a gap started.
  std::optional<std::int64_t> gapSince_;
  engine::CoalescingRefresh<> gapFetches_;
  engine::LatestWins recordFetches_;
};

inline const engine::NotifierProviderFamily<ConversationDetailNotifier, std::string>
    conversationDetailProvider{"conversationDetailProvider", [](engine::Ref& ref, const std::string& id) {
                                 return std::make_unique<ConversationDetailNotifier>(
                                     ref, ref.watch(apiClientProvider), id);
                               }};

}  // namespace velmora::conversations
