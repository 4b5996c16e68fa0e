// The routing side of the event stream: every event name to its slot or broadcast stream, and the incoming
// call offers that wait for their ring to be approved.
#include <utility>

#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/events/sse_failure.h"
#include "clientcore/core/events/sse_service.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/http/http_response.h"
#include "engine/json/bounded_parse.h"
#include "engine/json/json_reader.h"

namespace velmora {

using nlohmann::json;

namespace {

// The member when it is a string.
std::optional<std::string> stringAt(const json& payload, const char* key) {
  const auto found = payload.find(key);
  if (found == payload.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

// A member that is present and not null.
const json* presentAt(const json& payload, const char* key) {
  const auto found = payload.find(key);
  return found == payload.end() || found->is_null() ? nullptr : &*found;
}

void logDispatchFailure(const std::exception_ptr& failure) {
  devLog("SSE event dispatch error", SSEService::kComponent,
         {.level = LogLevel::error,
          .payload = {{"error_type", sseFailureType(failure)}},
          .error = engine::describeException(failure)});
}

}  // namespace

template <typename Slot, typename... Args>
void SSEService::callLogged(const Slot& slot, Args&&... args) {
  try {
    call(slot, std::forward<Args>(args)...);
  } catch (...) {
    logDispatchFailure(std::current_exception());
  }
}

void SSEService::dispatchEvent(const std::string& name, const std::optional<std::string>& id,
                               std::string_view data) {
  lastEventTime_ = engine::Clock::current().now();
  devLog("SSE event received: " + name, kComponent, {.payload = {{"id", id ? json(*id) : json(nullptr)}}});
  engine::BoundedJson<> decoded = engine::parseJsonWithin(data, engine::http::kMaxJsonDepth);
  if (decoded.outcome != engine::JsonParseOutcome::parsed || !decoded.value.is_object()) {
    const char* type = decoded.outcome == engine::JsonParseOutcome::tooDeep     ? "JsonTooDeep"
                       : decoded.outcome == engine::JsonParseOutcome::malformed ? "FormatException"
                                                                                : "NotAnObject";
    devLog("Failed to parse SSE event data", kComponent,
           {.level = LogLevel::error, .payload = {{"error_type", type}}});
    return;
  }
  try {
    const json* payload = &decoded.value;
    if (const auto member = decoded.value.find("data"); member != decoded.value.end()) {
      if (!member->is_object()) throw engine::JsonDecodeError("$.data", "expected an object");
      payload = &*member;
    }
    const auto& table = routes();
    const auto route = table.find(name);
    if (route == table.end()) {
      devInfo("Unknown SSE event type: " + name, kComponent);
      return;
    }
    route->second(*this, name, *payload);
  } catch (...) {
    logDispatchFailure(std::current_exception());
  }
}

void SSEService::present(const std::string& name, const json& payload) {
  call(onNotificationEvent, name, payload, streamOwner_);
}

void SSEService::removePendingRing(const json& payload) {
  const json* callId = presentAt(payload, "call_id");
  if (!callId) callId = presentAt(payload, "call_session_id");
  if (callId && callId->is_string()) pendingRings_.erase(callId->get<std::string>());
}

void SSEService::handleIce(const json& payload) {
  if (const std::optional<std::string> callId = stringAt(payload, "call_id")) {
    if (const auto held = pendingRings_.find(*callId); held != pendingRings_.end()) {
      held->second->push_back(payload);
      return;
    }
  }
  call(onWebRTCIce, payload);
}

void SSEService::handleIncomingOffer(const json& payload) {
  const std::optional<std::string> callId = stringAt(payload, "call_id");
  if (!streamOwner_ || !callId || callId->empty()) return;
  if (pendingRings_.contains(*callId)) return;  // the same offer again while its ring is being approved
  auto buffer = std::make_shared<std::vector<json>>();
  pendingRings_.emplace(*callId, buffer);
  engine::spawn(approveRing(*callId, payload, *streamOwner_, std::move(buffer)), alive_, "SSE ring approval");
}

engine::Task<void> SSEService::approveRing(std::string callId, json payload, std::string streamOwner,
                                           RingBuffer buffer) {
  std::optional<json> metadata;
  if (RingApproval approve = ringApproval) {
    const auto ask = [&] { return approve(callId, payload, std::move(streamOwner)); };
    engine::JobOutcome<std::optional<json>> approval = co_await engine::settle(ask);
    if (approval.failed()) {
      devLog("SSE ring approval failed", kComponent,
             {.level = LogLevel::error,
              .payload = {{"error_type", sseFailureType(approval.error())}},
              .error = engine::describeException(approval.error())});
    } else {
      metadata = approval.take();
    }
  }
  // Only the very buffer this approval started with counts: an answer, a decline, the call's end or a
  // cleanup meanwhile removed or replaced it, and then the offer is not delivered.
  const auto held = pendingRings_.find(callId);
  if (held == pendingRings_.end() || held->second != buffer) co_return;
  pendingRings_.erase(held);
  if (!metadata || !metadata->is_object()) co_return;
  json offer = payload;
  for (const auto& [key, value] : metadata->items()) offer[key] = value;
  callLogged(onWebRTCOffer, offer);
  // Read after the offer: its handler may have put the call's own candidate handler in place.
  for (const json& candidate : *buffer) callLogged(onWebRTCIce, candidate);
}

const std::map<std::string, SSEService::Route, std::less<>>& SSEService::routes() {
  using S = SSEService;
  static const std::map<std::string, Route, std::less<>> table{
      {"recording_started",
       [](S& s, const std::string&, const json& p) {
         if (stringAt(p, "rtc_call_id")) call(s.onRecordingStarted, p);
       }},
      {"recording_stopped",
       [](S& s, const std::string&, const json& p) {
         if (stringAt(p, "rtc_call_id")) call(s.onRecordingStopped, p);
       }},
      {"recording_unavailable",
       [](S& s, const std::string&, const json& p) { call(s.onRecordingUnavailable, p); }},
      {"transcript_chunk", [](S& s, const std::string&, const json& p) { call(s.onTranscriptChunk, p); }},
      {"transcript_tool_started",
       [](S& s, const std::string&, const json& p) { call(s.onTranscriptToolActivity, p); }},
      {"transcript_tool_activity",
       [](S& s, const std::string&, const json& p) { call(s.onTranscriptToolActivity, p); }},
      {"transcript_web_search", [](S&, const std::string&, const json&) {}},
      {"action_created", [](S& s, const std::string&, const json& p) { call(s.onActionCreated, p); }},
      {"action_updated", [](S& s, const std::string&, const json& p) { call(s.onActionUpdated, p); }},
      {"action_deleted",
       [](S& s, const std::string&, const json& p) {
         if (const auto id = stringAt(p, "item_id")) call(s.onActionDeleted, *id);
       }},
      {"event_created",
       [](S& s, const std::string& n, const json& p) {
         call(s.onEventCreated, p);
         s.present(n, p);
       }},
      {"event_updated", [](S& s, const std::string&, const json& p) { call(s.onEventUpdated, p); }},
      {"event_deleted",
       [](S& s, const std::string&, const json& p) {
         if (const auto id = stringAt(p, "item_id")) call(s.onEventDeleted, *id);
       }},
      {"events_deleted_batch",
       [](S& s, const std::string&, const json& p) {
         const json* list = presentAt(p, "deleted_event_ids");
         if (!list || !list->is_array()) return;
         std::vector<std::string> ids;
         for (const json& entry : *list) {
           if (entry.is_string()) ids.push_back(entry.get<std::string>());
         }
         if (!ids.empty()) call(s.onEventsDeletedBatch, ids);
       }},
      {"items_sync",
       [](S& s, const std::string& n, const json& p) {
         call(s.onItemsSync, p);
         s.present(n, p);
       }},
      {"job_status",
       [](S& s, const std::string& n, const json& p) {
         call(s.onJobStatus, p);
         s.present(n, p);
       }},
      {"job_budget", [](S& s, const std::string&, const json& p) { s.jobBudgetEvents_.emit(p); }},
      {"preferred_number_changed",
       [](S& s, const std::string&, const json& p) { call(s.onPreferredNumberChanged, p); }},
      {"device_removed", [](S& s, const std::string&, const json& p) { call(s.onDeviceRemoved, p); }},
      {"sms_received",
       [](S& s, const std::string& n, const json& p) {
         call(s.onSmsEvent, p);
         s.present(n, p);
       }},
      // The user's own message: the same handler files it as sent (by its "direction"); never presented.
      {"sms_sent", [](S& s, const std::string&, const json& p) { call(s.onSmsEvent, p); }},
      {"call_incoming", [](S&, const std::string&, const json&) {}},
      {"call_answered",
       [](S& s, const std::string&, const json& p) {
         s.removePendingRing(p);
         call(s.onCallAnswered, p);
       }},
      {"call_declined",
       [](S& s, const std::string&, const json& p) {
         s.removePendingRing(p);
         call(s.onCallDeclined, p);
       }},
      {"token_revoked", [](S& s, const std::string&, const json& p) { call(s.onTokenRevoked, p); }},
      {"call_ended",
       [](S& s, const std::string&, const json& p) {
         s.removePendingRing(p);
         call(s.onCallEnded, p);
       }},
      {"voicemail_received",
       [](S& s, const std::string& n, const json& p) {
         call(s.onVoicemailReceived, p);
         s.present(n, p);
       }},
      {"webrtc_offer", [](S& s, const std::string&, const json& p) { s.handleIncomingOffer(p); }},
      {"webrtc_offer_available",
       [](S& s, const std::string&, const json& p) { call(s.onWebRTCOfferAvailable, p); }},
      {"webrtc_ice", [](S& s, const std::string&, const json& p) { s.handleIce(p); }},
      {"call_ringing", [](S& s, const std::string&, const json& p) { call(s.onCallRinging, p); }},
      {"call_connected", [](S& s, const std::string&, const json& p) { call(s.onCallConnected, p); }},
      {"budget_warning",
       [](S& s, const std::string& n, const json& p) {
         json event = p;
         event["budget_event_type"] = n;
         s.budgetEvents_.emit(event);
       }},
      {"budget_stopped",
       [](S& s, const std::string& n, const json& p) {
         json event = p;
         event["budget_event_type"] = n;
         s.budgetEvents_.emit(event);
       }},
      {"contact_created", [](S& s, const std::string&, const json& p) { call(s.onContactChanged, p); }},
      {"contact_updated", [](S& s, const std::string&, const json& p) { call(s.onContactChanged, p); }},
      {"contact_deleted", [](S& s, const std::string&, const json& p) { call(s.onContactChanged, p); }},
      {"conversation_created",
       [](S& s, const std::string&, const json& p) { call(s.onConversationCreated, p); }},
      {"conversation_updated",
       [](S& s, const std::string&, const json& p) { call(s.onConversationUpdated, p); }},
      {"conversation_deleted",
       [](S& s, const std::string&, const json& p) {
         if (const auto id = stringAt(p, "item_id")) call(s.onConversationDeleted, *id);
       }},
      {"subscription_updated",
       [](S& s, const std::string&, const json& p) { call(s.onSubscriptionUpdated, p); }},
      {"call_phase_changed", [](S& s, const std::string&, const json& p) { call(s.onCallPhaseChanged, p); }},
      {"ai_added_to_call", [](S& s, const std::string&, const json& p) { call(s.onAIAddedToCall, p); }},
      {"ai_dropped_from_call",
       [](S& s, const std::string&, const json& p) { call(s.onAIDroppedFromCall, p); }},
      {"connected",
       [](S& s, const std::string&, const json&) {
         s.jobBudgetEvents_.emit(json{{"reconnected", true}});
         devInfo("SSE connection confirmed by server", kComponent);
       }},
      // Nothing more to do: dispatching it already fed the watchdog.
      {"heartbeat", [](S&, const std::string&, const json&) {}},
  };
  return table;
}

}  // namespace velmora
