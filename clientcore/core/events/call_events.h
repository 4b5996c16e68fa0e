#pragma once

// The live events of calls: an incoming call's offer and ICE candidates, the ring's answer, decline and end,
// the call's phases, the assistant joining and leaving, recording, and the live budget of a call. Their
// consumer, the softphone's call engine, does not exist yet: each record carries the event's data as sent
// (`body`) beside the identifiers the stream itself reads.
//
// The stream reads the call ids to hold an incoming offer back until its ring is approved (SSEService): an
// offer is published only once approved, with the approved ring's metadata written into its body, and the
// ICE candidates of a held offer follow it; an answer, a decline or an end removes the held ring it names.
// Events about calls act only on the call they name: a consumer compares the ids before it acts.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "clientcore/core/events/live_event_domain.h"
#include "clientcore/core/events/live_event_reading.h"
#include "engine/json/json_reader.h"

namespace velmora::live {

// The call an answer, a decline or an end names: "call_id", or "call_session_id" when the first is missing
// or null. Nothing when the member named is no identifier; the event is published all the same.
inline std::optional<std::string> namedCall(const nlohmann::json& payload) {
  const auto present = [&payload](const char* key) -> const nlohmann::json* {
    const auto found = payload.find(key);
    return found == payload.end() || found->is_null() ? nullptr : &*found;
  };
  const nlohmann::json* id = present("call_id");
  if (!id) id = present("call_session_id");
  if (!id || !id->is_string() || !isEventIdentifier(id->get_ref<const std::string&>())) return std::nullopt;
  return id->get<std::string>();
}

// "webrtc_offer": an incoming call. "call_id" is a non-empty identifier.
struct WebRTCOffer {
  std::string callId;
  nlohmann::json body;

  static WebRTCOffer fromJson(const nlohmann::json& payload) {
    return {requiredIdentifier(engine::JsonReader(payload), "call_id", true), payload};
  }
  bool operator==(const WebRTCOffer&) const = default;
};

// "webrtc_ice": one ICE candidate of a call, held with its offer while the offer waits.
struct WebRTCIce {
  std::optional<std::string> callId;  // "call_id" when it is an identifier
  nlohmann::json body;

  static WebRTCIce fromJson(const nlohmann::json& payload) {
    const auto found = payload.find("call_id");
    std::optional<std::string> callId;
    if (found != payload.end() && found->is_string() &&
        isEventIdentifier(found->get_ref<const std::string&>()))
      callId = found->get<std::string>();
    return {std::move(callId), payload};
  }
  bool operator==(const WebRTCIce&) const = default;
};

// "webrtc_offer_available": an offer waits on the service for this device to fetch it.
struct WebRTCOfferAvailable {
  nlohmann::json body;
  static WebRTCOfferAvailable fromJson(const nlohmann::json& payload) { return {payload}; }
  bool operator==(const WebRTCOfferAvailable&) const = default;
};

// "call_incoming": announced only; the ring itself comes as an offer.
struct CallIncoming {
  nlohmann::json body;
  static CallIncoming fromJson(const nlohmann::json& payload) { return {payload}; }
  bool operator==(const CallIncoming&) const = default;
};

// "call_ringing".
struct CallRinging {
  nlohmann::json body;
  static CallRinging fromJson(const nlohmann::json& payload) { return {payload}; }
  bool operator==(const CallRinging&) const = default;
};

// "call_connected": for the call service alone.
struct CallConnected {
  nlohmann::json body;
  static CallConnected fromJson(const nlohmann::json& payload) { return {payload}; }
  bool operator==(const CallConnected&) const = default;
};

// "call_answered": answered, here or elsewhere.
struct CallAnswered {
  std::optional<std::string> callId;
  nlohmann::json body;
  static CallAnswered fromJson(const nlohmann::json& payload) { return {namedCall(payload), payload}; }
  bool operator==(const CallAnswered&) const = default;
};

// "call_declined".
struct CallDeclined {
  std::optional<std::string> callId;
  nlohmann::json body;
  static CallDeclined fromJson(const nlohmann::json& payload) { return {namedCall(payload), payload}; }
  bool operator==(const CallDeclined&) const = default;
};

// "call_ended".
struct CallEnded {
  std::optional<std::string> callId;
  nlohmann::json body;
  static CallEnded fromJson(const nlohmann::json& payload) { return {namedCall(payload), payload}; }
  bool operator==(const CallEnded&) const = default;
};

// "call_phase_changed".
struct CallPhaseChanged {
  nlohmann::json body;
  static CallPhaseChanged fromJson(const nlohmann::json& payload) { return {payload}; }
  bool operator==(const CallPhaseChanged&) const = default;
};

// "ai_added_to_call".
struct AIAddedToCall {
  nlohmann::json body;
  static AIAddedToCall fromJson(const nlohmann::json& payload) { return {payload}; }
  bool operator==(const AIAddedToCall&) const = default;
};

// "ai_dropped_from_call".
struct AIDroppedFromCall {
  nlohmann::json body;
  static AIDroppedFromCall fromJson(const nlohmann::json& payload) { return {payload}; }
  bool operator==(const AIDroppedFromCall&) const = default;
};

// "recording_started": "rtc_call_id" names the call.
struct RecordingStarted {
  std::string rtcCallId;
  nlohmann::json body;
  static RecordingStarted fromJson(const nlohmann::json& payload) {
    return {requiredIdentifier(engine::JsonReader(payload), "rtc_call_id"), payload};
  }
  bool operator==(const RecordingStarted&) const = default;
};

// "recording_stopped": "rtc_call_id" names the call.
struct RecordingStopped {
  std::string rtcCallId;
  nlohmann::json body;
  static RecordingStopped fromJson(const nlohmann::json& payload) {
    return {requiredIdentifier(engine::JsonReader(payload), "rtc_call_id"), payload};
  }
  bool operator==(const RecordingStopped&) const = default;
};

// "recording_unavailable".
struct RecordingUnavailable {
  nlohmann::json body;
  static RecordingUnavailable fromJson(const nlohmann::json& payload) { return {payload}; }
  bool operator==(const RecordingUnavailable&) const = default;
};

// "budget_warning": the call's budget runs out soon. The body carries "budget_event_type" set to the event's
// name, as CallBudget::applyEvent reads a live budget event.
struct CallBudgetWarning {
  nlohmann::json body;
  static CallBudgetWarning fromJson(const nlohmann::json& payload) {
    nlohmann::json body = payload;
    body["budget_event_type"] = "budget_warning";
    return {std::move(body)};
  }
  bool operator==(const CallBudgetWarning&) const = default;
};

// "budget_stopped": the service stopped the call's budget; the body as for a warning.
struct CallBudgetStopped {
  nlohmann::json body;
  static CallBudgetStopped fromJson(const nlohmann::json& payload) {
    nlohmann::json body = payload;
    body["budget_event_type"] = "budget_stopped";
    return {std::move(body)};
  }
  bool operator==(const CallBudgetStopped&) const = default;
};

using CallEvent = std::variant<WebRTCOffer, WebRTCIce, WebRTCOfferAvailable, CallIncoming, CallRinging,
                               CallConnected, CallAnswered, CallDeclined, CallEnded, CallPhaseChanged,
                               AIAddedToCall, AIDroppedFromCall, RecordingStarted, RecordingStopped,
                               RecordingUnavailable, CallBudgetWarning, CallBudgetStopped>;

inline const LiveEventDomain<CallEvent> callEvents{
    "callEvents",
    {
        liveEvent<WebRTCOffer>("webrtc_offer"),
        liveEvent<WebRTCIce>("webrtc_ice"),
        liveEvent<WebRTCOfferAvailable>("webrtc_offer_available"),
        liveEvent<CallIncoming>("call_incoming"),
        liveEvent<CallRinging>("call_ringing"),
        liveEvent<CallConnected>("call_connected"),
        liveEvent<CallAnswered>("call_answered"),
        liveEvent<CallDeclined>("call_declined"),
        liveEvent<CallEnded>("call_ended"),
        liveEvent<CallPhaseChanged>("call_phase_changed"),
        liveEvent<AIAddedToCall>("ai_added_to_call"),
        liveEvent<AIDroppedFromCall>("ai_dropped_from_call"),
        liveEvent<RecordingStarted>("recording_started"),
        liveEvent<RecordingStopped>("recording_stopped"),
        liveEvent<RecordingUnavailable>("recording_unavailable"),
        liveEvent<CallBudgetWarning>("budget_warning"),
        liveEvent<CallBudgetStopped>("budget_stopped"),
    }};

}  // namespace velmora::live
