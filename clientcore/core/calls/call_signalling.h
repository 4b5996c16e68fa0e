#pragma once

// The softphone's readers of the signalling payloads the service sends: an incoming call's offer (live event
// or pulled by REST), a remote ICE candidate, the ring's and the call's phases (ringing, connected, answered,
// declined, ended), the recording events and the live budget events. Each is a record with fromJson on
// engine::JsonReader that checks what the call engine keys on (call, bridge and device ids as event
// identifiers) and bounds what it passes to the media stack (the session description, a candidate line, the
// ICE servers).
//
// readSignalling<T>(event, payload) is how the engine reads one: a payload that breaks a rule is logged with
// the event's name and the failing member's path and dropped (nothing), and the call goes on. No log line
// ever carries a value of a payload: session descriptions and candidates hold the ICE password and the DTLS
// fingerprint, the ICE servers their credentials.
//
//   std::optional<IncomingOfferPayload> offer = readSignalling<IncomingOfferPayload>("webrtc_offer", body);
//   engine::Subscription budgets = budgetEvents(container, [&](const BudgetEventPayload& e) { ... });

#include <cstddef>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/async/subscription.h"
#include "engine/json/json_reader.h"
#include "engine/state/provider_container.h"

namespace velmora {

// Bounds of what reaches the media stack.
inline constexpr std::size_t kMaxSessionDescriptionBytes = 64 * 1024;
inline constexpr std::size_t kMaxCandidateBytes = 2048;
inline constexpr std::size_t kMaxIceServers = 16;

// "webrtc_offer", and the answer of GET /me/webrtc/calls/{id}/offer.
struct IncomingOfferPayload {
  std::string callId;  // non-empty identifier
  std::string sdp;     // non-empty, at most kMaxSessionDescriptionBytes
  // Objects with "urls" (a text or a list of texts) and optional "username" and "credential" texts.
  std::vector<nlohmann::json> iceServers;
  std::string callerNumber;  // "" when absent
  std::string callerName;    // "" when absent
  std::optional<std::string> bridgeId;

  static IncomingOfferPayload fromJson(const engine::JsonReader& in);
};

// "webrtc_ice": one remote candidate.
struct IceCandidatePayload {
  std::string callId;                    // non-empty identifier
  std::optional<std::string> candidate;  // one candidate line, no line break, at most kMaxCandidateBytes
  std::optional<std::string> sdpMid;
  std::optional<std::int32_t> sdpMLineIndex;  // 0 to 65535

  static IceCandidatePayload fromJson(const engine::JsonReader& in);
};

// "call_ringing", "call_connected" and "webrtc_offer_available": the call they name.
struct CallPhasePayload {
  std::string callId;  // "call_id", non-empty identifier

  static CallPhasePayload fromJson(const engine::JsonReader& in);
};

// "call_answered" and "call_declined": a ring taken or refused, here or on another device.
struct RingOutcomePayload {
  std::optional<std::string> callId;
  std::optional<std::string> bridgeId;
  // "answered_device_id" or "declined_device_id": the device that acted.
  std::optional<std::string> actingDeviceId;

  static RingOutcomePayload fromJson(const engine::JsonReader& in);
};

// "call_ended": "call_id", else "call_session_id".
struct CallEndedPayload {
  std::string callId;

  static CallEndedPayload fromJson(const engine::JsonReader& in);
};

// "recording_started" and "recording_stopped": "rtc_call_id" names the call.
struct RecordingEventPayload {
  std::string callId;

  static RecordingEventPayload fromJson(const engine::JsonReader& in);
};

// "recording_unavailable".
struct RecordingUnavailablePayload {
  std::string callId;
  std::string reason;     // "" when absent
  std::string direction;  // "" when absent

  static RecordingUnavailablePayload fromJson(const engine::JsonReader& in);
};

// "budget_warning" and "budget_stopped", with "budget_event_type" set to the event's name: the call it is
// for, and the whole payload for CallBudget::applyEvent.
struct BudgetEventPayload {
  std::string callId;  // non-empty identifier
  std::string type;    // "budget_warning" or "budget_stopped"
  nlohmann::json body;

  bool isStop() const { return type == "budget_stopped"; }
  static BudgetEventPayload fromJson(const engine::JsonReader& in);
};

// Logs a payload that cannot be read: the event, the member's path and what was expected, never a value.
void logDroppedSignalling(std::string_view event, const std::string& why);

template <typename T>
std::optional<T> readSignalling(std::string_view event, const nlohmann::json& payload) {
  try {
    return engine::JsonReader(payload).get<T>();
  } catch (const engine::JsonDecodeError& error) {
    logDroppedSignalling(event, error.what());
  }
  return std::nullopt;
}

// Every live budget event, warnings and stops, read into BudgetEventPayload in arrival order; a malformed one
// is logged and dropped. The subscription ends the listening.
engine::Subscription budgetEvents(engine::ProviderContainer& container,
                                  std::function<void(const BudgetEventPayload&)> listener);

}  // namespace velmora
