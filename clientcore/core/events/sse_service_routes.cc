// The publishing side of the event stream: every event read into its record and published on its domain's
// broadcast (LiveEventRoutes, core/events), with the stream's own part of it: the incoming call offers that
// wait for their ring to be approved, and the confirmation of a connection.
#include <utility>
#include <variant>

#include "clientcore/core/events/sse_failure.h"
#include "clientcore/core/events/sse_service.h"
#include "clientcore/core/logging/dev_logger.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/http/http_response.h"
#include "engine/json/bounded_parse.h"
#include "engine/json/json_reader.h"

namespace velmora {

using nlohmann::json;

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
    if (!routes_.publish(name, *payload)) devInfo("Unknown SSE event type: " + name, kComponent);
  } catch (...) {
    // The record could not be read: nobody hears of the event. The error names the member and what was
    // expected, never the value met.
    const std::exception_ptr failure = std::current_exception();
    devLog("Malformed SSE event: " + name, kComponent,
           {.level = LogLevel::error,
            .payload = {{"error_type", sseFailureType(failure)}},
            .error = engine::describeException(failure)});
  }
}

void SSEService::relayStream(live::StreamEvent event, engine::Broadcast<live::StreamEvent>& out) {
  if (std::holds_alternative<live::StreamConfirmed>(event))
    devInfo("SSE connection confirmed by server", kComponent);
  out.emit(event);
}

void SSEService::relayCall(live::CallEvent event, engine::Broadcast<live::CallEvent>& out) {
  if (auto* offer = std::get_if<live::WebRTCOffer>(&event)) {
    holdIncomingOffer(std::move(*offer));
    return;
  }
  if (auto* candidate = std::get_if<live::WebRTCIce>(&event); candidate && candidate->callId) {
    if (const auto held = pendingRings_.find(*candidate->callId); held != pendingRings_.end()) {
      if (held->second->size() < kMaxHeldCandidates) {
        held->second->push_back(std::move(*candidate));
      } else if (!std::exchange(candidatesOverflowLogged_, true)) {
        devWarn("SSE: Dropped ICE candidates of a ring past the most held", kComponent,
                {{"held", kMaxHeldCandidates}});
      }
      return;
    }
  }
  if (const auto* answered = std::get_if<live::CallAnswered>(&event)) removePendingRing(answered->callId);
  if (const auto* declined = std::get_if<live::CallDeclined>(&event)) removePendingRing(declined->callId);
  if (const auto* ended = std::get_if<live::CallEnded>(&event)) removePendingRing(ended->callId);
  out.emit(event);
}

void SSEService::removePendingRing(const std::optional<std::string>& callId) {
  if (callId) pendingRings_.erase(*callId);
}

void SSEService::holdIncomingOffer(live::WebRTCOffer offer) {
  if (!streamOwner_) return;
  if (pendingRings_.contains(offer.callId)) return;  // the same offer again while its ring is being approved
  if (pendingRings_.size() >= kMaxPendingRings) {
    if (!std::exchange(ringsOverflowLogged_, true))
      devWarn("SSE: Dropped an incoming call offer past the most rings waiting for approval", kComponent,
              {{"waiting", kMaxPendingRings}});
    return;
  }
  if (pendingRings_.empty()) {
    ringsOverflowLogged_ = false;
    candidatesOverflowLogged_ = false;
  }
  auto buffer = std::make_shared<std::vector<live::WebRTCIce>>();
  pendingRings_.emplace(offer.callId, buffer);
  engine::spawn(approveRing(std::move(offer), *streamOwner_, std::move(buffer)), alive_, "SSE ring approval");
}

engine::Task<void> SSEService::approveRing(live::WebRTCOffer offer, std::string streamOwner,
                                           RingBuffer buffer) {
  std::optional<json> metadata;
  if (RingApproval approve = ringApproval) {
    const auto ask = [&] { return approve(offer.callId, offer.body, std::move(streamOwner)); };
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
  const auto held = pendingRings_.find(offer.callId);
  if (held == pendingRings_.end() || held->second != buffer) co_return;
  pendingRings_.erase(held);
  if (!metadata || !metadata->is_object()) co_return;
  for (const auto& [key, value] : metadata->items()) offer.body[key] = value;
  engine::Broadcast<live::CallEvent>& calls = routes_.broadcast(live::callEvents);
  calls.emit(live::CallEvent(std::move(offer)));
  // After the offer: a listener that subscribed while hearing it (the call's own candidate handler) hears
  // the candidates.
  for (live::WebRTCIce& candidate : *buffer) calls.emit(live::CallEvent(std::move(candidate)));
}

}  // namespace velmora
