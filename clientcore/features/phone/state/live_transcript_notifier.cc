/*
 * Keeps one transcript per call id and changes it only by publishing a new one. Each edit copies
 * the held transcript, changes the copy and sets a new map through setState, so a reader with an
 * older pointer keeps an unchanged transcript. Chunks fill the pending text and the sorted finals,
 * tool events fill the activities, and the end of a call drops its entry.
 * routeLiveTranscriptEvents connects the three event kinds to these methods and looks the notifier
 * up anew at each event.
 */
#include "clientcore/features/phone/state/live_transcript_notifier.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "clientcore/core/events/call_events.h"
#include "clientcore/core/events/transcript_events.h"
#include "clientcore/features/phone/state/in_velmora_notifier.h"

namespace velmora {
namespace {

// A member that is a non-empty text, else nothing.
std::optional<std::string> textMember(const nlohmann::json& body, const char* name) {
  if (!body.is_object()) return std::nullopt;
  const auto found = body.find(name);
  if (found == body.end() || !found->is_string()) return std::nullopt;
  std::string value = found->get<std::string>();
  if (value.empty()) return std::nullopt;
  return value;
}

// Any number, truncated toward zero and held to the 64-bit range; 0 for anything else.
std::int64_t turnOrderOf(const nlohmann::json& body) {
  const auto found = body.find("turn_order");
  if (found == body.end()) return 0;
  if (found->is_number_integer()) return found->get<std::int64_t>();
  if (found->is_number_unsigned()) {
    const auto value = found->get<std::uint64_t>();
    return value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
               ? std::numeric_limits<std::int64_t>::max()
               : static_cast<std::int64_t>(value);
  }
  if (found->is_number_float()) {
    // Truncation drops the fraction on either side of zero: 3.9 gives 3 and -3.9 gives -3. NaN and
    // infinity pass through trunc unchanged, so they are sorted out after it.
    const double value = std::trunc(found->get<double>());
    if (!std::isfinite(value)) return 0;
    // Casting a double outside the 64-bit range is undefined, so the limits are checked first.
    // 9.2e18 lies a little below 2^63 (about 9.223e18); values from there on become the maximum.
    if (value >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
    if (value <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
  }
  return 0;
}

}  // namespace

std::shared_ptr<const LiveTranscript> transcriptOf(const LiveTranscripts& all, const std::string& callId) {
  const auto found = all.find(callId);
  return found == all.end() ? nullptr : found->second;
}

// An interim chunk replaces the whole pending text, it is not added to it. A final chunk stores
// its turn and clears the pending text; a final without text only clears it.
void LiveTranscriptNotifier::appendChunk(const std::string& callId, bool isFinal,
                                         std::optional<std::string> speaker, const std::string& text,
                                         std::int64_t turnOrder) {
  if (callId.empty()) return;
  const std::shared_ptr<const LiveTranscript> old = transcriptOf(state(), callId);
  // Published transcripts are shared and const, so the edit goes to a copy, or to a fresh
  // transcript for a call seen for the first time.
  auto next = std::make_shared<LiveTranscript>(old ? *old : LiveTranscript{.callId = callId});
  if (!isFinal) {
    next->pendingText = text;
  } else if (text.empty()) {
    next->pendingText.clear();
  } else {
    LiveTranscriptTurn turn{turnOrder, text, std::move(speaker)};
    // The finals are sorted: the turn's place is found by its order, a repeat replaces it there.
    auto place =
        std::lower_bound(next->finals.begin(), next->finals.end(), turnOrder,
                         [](const LiveTranscriptTurn& t, std::int64_t order) { return t.turnOrder < order; });
    // With turns 1 and 3 held, a final of order 2 finds turn 3 and goes in before it, while a
    // second final of order 3 takes the place of the first. This keeps the orders unique and
    // ascending, which the search above depends on.
    if (place != next->finals.end() && place->turnOrder == turnOrder) {
      *place = std::move(turn);
    } else {
      next->finals.insert(place, std::move(turn));
    }
    next->pendingText.clear();
  }
  // Copying the map copies pointers, so the transcripts of other calls are shared, not duplicated.
  LiveTranscripts all = state();
  all[callId] = std::move(next);
  setState(std::move(all));
}

void LiveTranscriptNotifier::applyToolActivity(const std::string& callId, const nlohmann::json& event) {
  if (callId.empty()) return;
  const std::shared_ptr<const LiveTranscript> old = transcriptOf(state(), callId);
  const LiveTranscript base = old ? *old : LiveTranscript{.callId = callId};
  // Ties the activity to the last final turn held at this moment; -1 stands for a call that has no
  // final yet.
  const std::int64_t anchor = base.finals.empty() ? -1 : base.finals.back().turnOrder;
  ToolActivityList merged = TranscriptToolActivity::merge(base.activities, event, anchor);
  // An event that changes nothing publishes nothing, and it leaves no empty entry for an unknown
  // call.
  if (merged == base.activities) return;
  auto next = std::make_shared<LiveTranscript>(base);
  next->activities = std::move(merged);
  LiveTranscripts all = state();
  all[callId] = std::move(next);
  setState(std::move(all));
}

void LiveTranscriptNotifier::clear(const std::string& callId) {
  if (!state().contains(callId)) return;
  LiveTranscripts all = state();
  all.erase(callId);
  setState(std::move(all));
}

// The handlers keep a reference to `container`, so it has to outlive the returned subscriptions.
std::vector<engine::Subscription> routeLiveTranscriptEvents(engine::ProviderContainer& container) {
  std::vector<engine::Subscription> routes;
  routes.push_back(live::transcriptEvents.on<live::TranscriptChunk>(
      container, [&container](const live::TranscriptChunk& chunk) {
        const nlohmann::json& body = chunk.body;
        const std::optional<std::string> callId = textMember(body, "call_id");
        if (!callId) return;
        // On a const JSON object operator[] must not be used with a missing key, hence contains()
        // first. A missing text becomes "", which for a final chunk just clears the pending text.
        const std::string text =
            body.contains("text") && body["text"].is_string() ? body["text"].get<std::string>() : "";
        // A missing or non-boolean "is_final" counts as interim.
        const bool isFinal =
            body.contains("is_final") && body["is_final"].is_boolean() && body["is_final"].get<bool>();
        std::optional<std::string> speaker;
        if (body.contains("speaker") && body["speaker"].is_string())
          speaker = body["speaker"].get<std::string>();
        container.read(liveTranscriptProvider.notifier())
            .appendChunk(*callId, isFinal, std::move(speaker), text, turnOrderOf(body));
      }));
  routes.push_back(live::transcriptEvents.on<live::TranscriptToolEvent>(
      container, [&container](const live::TranscriptToolEvent& tool) {
        if (const std::optional<std::string> callId = textMember(tool.body, "call_id"))
          container.read(liveTranscriptProvider.notifier()).applyToolActivity(*callId, tool.body);
      }));
  routes.push_back(
      live::callEvents.on<live::CallEnded>(container, [&container](const live::CallEnded& ended) {
        std::optional<std::string> callId = textMember(ended.body, "call_id");
        // The session id is tried only when "call_id" is missing, empty or not a string; with
        // neither, no transcript is cleared.
        if (!callId) callId = textMember(ended.body, "call_session_id");
        if (callId) container.read(liveTranscriptProvider.notifier()).clear(*callId);
      }));
  return routes;
}

void registerLiveCallResets(UserScopedResets& resets) {
  resets.add(UserScopeSlot::liveCalls, {liveTranscriptProvider, inVelmoraProvider});
}

}  // namespace velmora
