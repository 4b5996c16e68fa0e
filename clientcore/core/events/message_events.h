#pragma once

// The live events of text messages: one came in, or the user's own went out. A received message may become a
// desktop notification (the notification presentation reads its direction and id and asks the delivery
// gate for what to show); a sent one never does. The message threads of the phone tab, which will file
// both, do not exist yet, so the records keep the event's data as sent.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>

#include "clientcore/core/events/live_event_domain.h"
#include "engine/json/json_reader.h"

namespace velmora::live {

// "sms_received". A direction of "outbound" is the user's own message after all: never shown.
struct SmsReceived {
  std::string direction;                 // empty when missing
  std::optional<std::string> messageId;  // what the gate is asked about
  nlohmann::json body;

  static SmsReceived fromJson(const nlohmann::json& payload) {
    const engine::JsonReader in(payload);
    return {in.optionalOr<std::string>("direction", ""), in.optional<std::string>("message_id"), payload};
  }
  bool operator==(const SmsReceived&) const = default;
};

// "sms_sent": the user's own message, to be filed as sent (its direction, "sent" as status), never as a
// received one.
struct SmsSent {
  nlohmann::json body;
  static SmsSent fromJson(const nlohmann::json& payload) { return {payload}; }
  bool operator==(const SmsSent&) const = default;
};

using MessageEvent = std::variant<SmsReceived, SmsSent>;

inline const LiveEventDomain<MessageEvent> messageEvents{"messageEvents",
                                                         {
                                                             liveEvent<SmsReceived>("sms_received"),
                                                             liveEvent<SmsSent>("sms_sent"),
                                                         }};

}  // namespace velmora::live
