#include "clientcore/features/phone/in_call/state/live_transcript_notifier.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "clientcore/core/events/call_events.h"
#include "clientcore/core/events/transcript_events.h"
#include "clientcore/features/phone/in_call/state/in_velmora_notifier.h"

namespace velmora::phone {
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
    const double value = std::trunc(found->get<double>());
    if (!std::isfinite(value)) return 0;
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

LiveTranscript& LiveTranscriptNotifier::editable(LiveTranscripts& all, const std::string& callId) {
  changedAt_[callId] = ++changes_;
  auto found = all.find(callId);
  if (found == all.end()) {
    if (all.size() >= kMaxCalls) {
      // A call whose end never came must not keep its turns for ever: the one changed longest ago goes.
      // The call itself was stamped last just now, so it is never the one.
      const auto oldest = std::min_element(changedAt_.begin(), changedAt_.end(),
                                           [](const auto& a, const auto& b) { return a.second < b.second; });
      all.erase(oldest->first);
      changedAt_.erase(oldest);
    }
    found = all.emplace(callId, std::make_shared<LiveTranscript>(LiveTranscript{.callId = callId})).first;
  } else if (found->second.use_count() > 1) {
    // A reader (a listener's copy, a view) holds this one: it stays as it is, the change goes to a copy.
    found->second = std::make_shared<LiveTranscript>(*found->second);
  }
  // Made here as a LiveTranscript and held by nobody else: editing it changes no value handed out.
  return const_cast<LiveTranscript&>(*found->second);
}

void LiveTranscriptNotifier::appendChunk(const std::string& callId, bool isFinal,
                                         std::optional<std::string> speaker, const std::string& text,
                                         std::int64_t turnOrder) {
  if (callId.empty()) return;
  updateState([&](LiveTranscripts& all) {
    LiveTranscript& next = editable(all, callId);
    if (!isFinal) {
      next.pendingText = text;
      return true;
    }
    next.pendingText.clear();
    if (text.empty()) return true;
    LiveTranscriptTurn turn{turnOrder, text, std::move(speaker)};
    // The finals are sorted: the turn's place is found by its order (most often the end), a repeat
    // replaces it there.
    auto place =
        std::lower_bound(next.finals.begin(), next.finals.end(), turnOrder,
                         [](const LiveTranscriptTurn& t, std::int64_t order) { return t.turnOrder < order; });
    if (place != next.finals.end() && place->turnOrder == turnOrder) {
      next.finalBytes -= place->text.size();
      next.finalBytes += turn.text.size();
      *place = std::move(turn);
    } else {
      next.finalBytes += turn.text.size();
      next.finals.insert(place, std::move(turn));
    }
    // The oldest turns go first; the newest one always stays, however long.
    while (next.finals.size() > 1 && (next.finals.size() > kMaxTurns || next.finalBytes > kMaxTextBytes)) {
      next.finalBytes -= next.finals.front().text.size();
      next.finals.pop_front();
    }
    return true;
  });
}

void LiveTranscriptNotifier::applyToolActivity(const std::string& callId, const nlohmann::json& event) {
  if (callId.empty()) return;
  ToolActivityList held = emptyToolActivityList();
  std::int64_t anchor = -1;
  if (const auto found = state().find(callId); found != state().end()) {
    held = found->second->activities;
    if (!found->second->finals.empty()) anchor = found->second->finals.back().turnOrder;
  }
  ToolActivityList merged = TranscriptToolActivity::merge(held, event, anchor);
  if (merged == held) return;
  updateState([&](LiveTranscripts& all) {
    editable(all, callId).activities = std::move(merged);
    return true;
  });
}

void LiveTranscriptNotifier::clear(const std::string& callId) {
  changedAt_.erase(callId);
  updateState([&](LiveTranscripts& all) { return all.erase(callId) > 0; });
}

std::vector<engine::Subscription> routeLiveTranscriptEvents(engine::ProviderContainer& container) {
  std::vector<engine::Subscription> routes;
  routes.push_back(live::transcriptEvents.on<live::TranscriptChunk>(
      container, [&container](const live::TranscriptChunk& chunk) {
        const nlohmann::json& body = chunk.body;
        const std::optional<std::string> callId = textMember(body, "call_id");
        if (!callId) return;
        const std::string text =
            body.contains("text") && body["text"].is_string() ? body["text"].get<std::string>() : "";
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
        if (!callId) callId = textMember(ended.body, "call_session_id");
        if (callId) container.read(liveTranscriptProvider.notifier()).clear(*callId);
      }));
  return routes;
}

void registerLiveCallResets(UserScopedResets& resets) {
  resets.add(UserScopeSlot::liveCalls, {liveTranscriptProvider, inVelmoraProvider});
}

}  // namespace velmora::phone
