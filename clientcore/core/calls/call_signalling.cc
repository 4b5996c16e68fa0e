/*
 * Turns the JSON bodies of call signalling into typed records. Each fromJson reads its members
 * through engine::JsonReader and calls fail() at the member that breaks a rule. The error leaves
 * fromJson as an exception, which readSignalling catches, logs through logDroppedSignalling and
 * turns into an empty result, so a caller gets a complete record or none. budgetEvents sends two
 * live event types down that same path to one listener.
 */
#include "clientcore/core/calls/call_signalling.h"

#include <algorithm>
#include <utility>

#include "clientcore/core/events/call_events.h"
#include "clientcore/core/events/live_event_reading.h"
#include "clientcore/core/logging/dev_logger.h"

namespace velmora {

namespace {

constexpr std::string_view kComponent = "WebRTC";

// NUL is refused along with the line breaks because a std::string can carry it, while code that
// takes C strings would end the text there.
bool hasLineBreakOrNul(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

// A text of at most `limit` bytes, optionally one line.
std::optional<std::string> boundedText(const engine::JsonReader& in, std::string_view name, std::size_t limit,
                                       bool oneLine) {
  // A missing member gives nothing and no error; a member that is there must be a text and keep
  // the bounds.
  if (!in.has(name)) return std::nullopt;
  const engine::JsonReader at = in.member(name);
  std::string text = at.get<std::string>();
  // The limit itself still passes: a candidate of 2048 bytes is kept, one of 2049 fails. The
  // message names the limit and not the text, because it ends up in the log.
  if (text.size() > limit) at.fail("expected a text of at most " + std::to_string(limit) + " bytes");
  if (oneLine && hasLineBreakOrNul(text)) at.fail("expected one line");
  return text;
}

// Checks the shape of one server and hands back its JSON unchanged. The values read on the way are
// thrown away; reading them is what proves their type.
nlohmann::json iceServer(const engine::JsonReader& server) {
  if (!server.isObject()) server.fail("expected an object");
  const engine::JsonReader urls = server.member("urls");
  if (urls.isArray()) {
    // Reading the list as texts also fails on an element of another type.
    const std::vector<std::string> list = urls.get<std::vector<std::string>>();
    if (list.empty()) urls.fail("expected at least one address");
  } else {
    (void)urls.get<std::string>();
  }
  (void)server.optional<std::string>("username");
  (void)server.optional<std::string>("credential");
  return server.raw();
}

}  // namespace

IncomingOfferPayload IncomingOfferPayload::fromJson(const engine::JsonReader& in) {
  IncomingOfferPayload offer;
  offer.callId = live::requiredIdentifier(in, "call_id", true);
  const engine::JsonReader sdp = in.member("sdp");
  offer.sdp = sdp.get<std::string>();
  if (offer.sdp.empty()) sdp.fail("expected a session description");
  if (offer.sdp.size() > kMaxSessionDescriptionBytes)
    sdp.fail("expected a session description of at most " + std::to_string(kMaxSessionDescriptionBytes) +
             " bytes");
  if (const std::optional<engine::JsonReader> servers = in.optionalMember("ice_servers")) {
    // The count is checked before a server is read, so 17 entries are refused without looking into
    // them. One malformed server refuses the whole offer.
    const std::vector<engine::JsonReader> list = servers->elements();
    if (list.size() > kMaxIceServers)
      servers->fail("expected at most " + std::to_string(kMaxIceServers) + " ICE servers");
    for (const engine::JsonReader& server : list) offer.iceServers.push_back(iceServer(server));
  }
  offer.callerNumber = in.optionalOr<std::string>("caller_number", "");
  offer.callerName = in.optionalOr<std::string>("caller_name", "");
  offer.bridgeId = live::optionalIdentifier(in, {"bridge_id"});
  return offer;
}

IceCandidatePayload IceCandidatePayload::fromJson(const engine::JsonReader& in) {
  IceCandidatePayload ice;
  ice.callId = live::requiredIdentifier(in, "call_id", true);
  ice.candidate = boundedText(in, "candidate", kMaxCandidateBytes, true);
  ice.sdpMid = boundedText(in, "sdp_mid", live::kMaxEventIdentifierBytes, true);
  if (in.has("sdp_mline_index")) {
    const engine::JsonReader index = in.member("sdp_mline_index");
    // Read as 64 bits so that the range check sees the number as sent; after it, narrowing to 32
    // bits cannot change the value.
    const std::int64_t value = index.get<std::int64_t>();
    if (value < 0 || value > 65535) index.fail("expected a media line index from 0 to 65535");
    ice.sdpMLineIndex = static_cast<std::int32_t>(value);
  }
  return ice;
}

CallPhasePayload CallPhasePayload::fromJson(const engine::JsonReader& in) {
  return {live::requiredIdentifier(in, "call_id", true)};
}

RingOutcomePayload RingOutcomePayload::fromJson(const engine::JsonReader& in) {
  RingOutcomePayload outcome;
  outcome.callId = live::optionalIdentifier(in, {"call_id"});
  outcome.bridgeId = live::optionalIdentifier(in, {"bridge_id"});
  // The two events name the acting device differently; both names fill the one field.
  outcome.actingDeviceId = live::optionalIdentifier(in, {"answered_device_id", "declined_device_id"});
  // Either id is enough to find the ring, but the acting device alone is not.
  if (!outcome.callId && !outcome.bridgeId) in.fail("expected a call id or a bridge id");
  return outcome;
}

CallEndedPayload CallEndedPayload::fromJson(const engine::JsonReader& in) {
  std::optional<std::string> id = live::optionalIdentifier(in, {"call_id"});
  // Asked only when "call_id" gave nothing. An id that is there but empty does not fall back to
  // this one; the next check refuses it.
  if (!id) id = live::optionalIdentifier(in, {"call_session_id"});
  if (!id || id->empty()) in.fail("expected a call id");
  return {std::move(*id)};
}

RecordingEventPayload RecordingEventPayload::fromJson(const engine::JsonReader& in) {
  return {live::requiredIdentifier(in, "rtc_call_id", true)};
}

RecordingUnavailablePayload RecordingUnavailablePayload::fromJson(const engine::JsonReader& in) {
  return {live::requiredIdentifier(in, "call_id", true), in.optionalOr<std::string>("reason", ""),
          in.optionalOr<std::string>("direction", "")};
}

BudgetEventPayload BudgetEventPayload::fromJson(const engine::JsonReader& in) {
  BudgetEventPayload event;
  event.callId = live::requiredIdentifier(in, "call_id", true);
  // The type is taken from the body and not from the live event that carried it, so isStop()
  // answers by what the body says.
  const engine::JsonReader type = in.member("budget_event_type");
  event.type = type.get<std::string>();
  if (event.type != "budget_warning" && event.type != "budget_stopped")
    type.fail("expected a budget event type");
  event.body = in.raw();
  return event;
}

void logDroppedSignalling(std::string_view event, const std::string& why) {
  devLog("Dropped a malformed signalling payload", kComponent,
         {.level = LogLevel::warn, .payload = {{"event", std::string(event)}}, .error = why});
}

engine::Subscription budgetEvents(engine::ProviderContainer& container,
                                  std::function<void(const BudgetEventPayload&)> listener) {
  // Both handlers call this one function object, so state kept inside the listener is common to
  // warnings and stops.
  auto shared = std::make_shared<std::function<void(const BudgetEventPayload&)>>(std::move(listener));
  engine::Subscription warnings =
      live::callEvents.on<live::CallBudgetWarning>(container, [shared](const live::CallBudgetWarning& e) {
        if (auto read = readSignalling<BudgetEventPayload>("budget_warning", e.body)) (*shared)(*read);
      });
  engine::Subscription stops =
      live::callEvents.on<live::CallBudgetStopped>(container, [shared](const live::CallBudgetStopped& e) {
        if (auto read = readSignalling<BudgetEventPayload>("budget_stopped", e.body)) (*shared)(*read);
      });
  // The returned subscription owns the two inner ones, so the caller has one handle to keep. The
  // shared pointers keep the closure copyable, although the subscriptions are moved into it.
  return engine::Subscription([warnings = std::make_shared<engine::Subscription>(std::move(warnings)),
                               stops = std::make_shared<engine::Subscription>(std::move(stops))] {
    warnings->reset();
    stops->reset();
  });
}

}  // namespace velmora
