#pragma once

// LiveTranscriptNotifier (liveTranscriptProvider): the live transcript of each call in progress, keyed by
// call id, as the service streams it: the final turns in the service's turn order, the partial text of the
// turn being spoken, and the AI's tool activities with the turn each happened after. The shell's live events
// feed it ("transcript_chunk", "transcript_tool_started", "transcript_tool_activity"; "call_ended" clears the
// call); the in-call screens show one call's entry. Chunks that arrive out of order or twice land once, in
// turn order. The transcripts are account data: the user-scoped reset drops them at every sign-in.
//
// What the stream fills is bounded: at most kMaxCalls calls (a chunk of one more drops the call changed
// longest ago, whose "call_ended" never came), and per call the latest kMaxTurns final turns and
// kMaxTextBytes of their text (the oldest turns go first). A chunk edits its call's transcript in place
// unless a reader still holds that transcript (then it is copied once), so a flood of chunks costs each
// one its own turn, not a copy of the map or of the call's turns.
//
//   container.read(liveTranscriptProvider.notifier()).appendChunk("c1", true, "user", "Hello", 1);
//   std::shared_ptr<const LiveTranscript> t = transcriptOf(container.read(liveTranscriptProvider), "c1");

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/auth/user_scoped_resets.h"
#include "clientcore/core/models/calls/transcript_tool_activity.h"
#include "engine/async/subscription.h"
#include "engine/state/notifier.h"
#include "engine/state/notifier_provider.h"
#include "engine/state/provider_container.h"

namespace velmora::phone {

struct LiveTranscriptTurn {
  std::int64_t turnOrder = 0;
  std::string text;  // never empty
  std::optional<std::string> speaker;
  bool operator==(const LiveTranscriptTurn&) const = default;
};

struct LiveTranscript {
  std::string callId;
  // Sorted by turnOrder, one turn per turnOrder; the latest kMaxTurns.
  std::deque<LiveTranscriptTurn> finals;
  // The bytes of the finals' texts.
  std::size_t finalBytes = 0;
  std::string pendingText;
  // In arrival order, at most TranscriptToolActivity::kMaxActivities.
  ToolActivityList activities = emptyToolActivityList();

  bool empty() const { return finals.empty() && pendingText.empty() && activities->empty(); }
};

// Call id to its transcript. A transcript handed out is never changed afterwards: the notifier edits only
// one that nobody else holds.
using LiveTranscripts = std::map<std::string, std::shared_ptr<const LiveTranscript>>;

// The call's transcript, or null.
std::shared_ptr<const LiveTranscript> transcriptOf(const LiveTranscripts& all, const std::string& callId);

class LiveTranscriptNotifier : public engine::Notifier<LiveTranscripts> {
 public:
  static constexpr std::size_t kMaxCalls = 8;
  static constexpr std::size_t kMaxTurns = 500;
  static constexpr std::size_t kMaxTextBytes = 256 * 1024;

  explicit LiveTranscriptNotifier(engine::Ref ref) : Notifier(std::move(ref), LiveTranscripts{}) {}

  // A partial chunk replaces the pending text; a final one puts its turn in its place (replacing a turn of
  // the same order) and clears the pending text; a final one without text only clears it.
  void appendChunk(const std::string& callId, bool isFinal, std::optional<std::string> speaker,
                   const std::string& text, std::int64_t turnOrder);
  // One tool event, anchored after the last final turn; an event that changes nothing publishes nothing.
  void applyToolActivity(const std::string& callId, const nlohmann::json& event);
  void clear(const std::string& callId);

 private:
  // The call's transcript to edit: made (dropping the call changed longest ago past kMaxCalls), or copied
  // first when a reader holds it.
  LiveTranscript& editable(LiveTranscripts& all, const std::string& callId);

  // When each call last changed, to find the one to drop.
  std::map<std::string, std::uint64_t> changedAt_;
  std::uint64_t changes_ = 0;
};

inline const engine::NotifierProvider<LiveTranscriptNotifier> liveTranscriptProvider{
    "liveTranscriptProvider"};

// The transcript events and the end of a call to the notifier, for as long as the subscriptions are kept.
// Events without a usable "call_id" are dropped.
[[nodiscard]] std::vector<engine::Subscription> routeLiveTranscriptEvents(
    engine::ProviderContainer& container);

// The live transcripts are account data: dropped at every sign-in, in a slot of their own after the rest.
void registerLiveCallResets(UserScopedResets& resets);

}  // namespace velmora::phone
