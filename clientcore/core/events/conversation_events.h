#pragma once

// The live events of conversations: one was created, updated or deleted, or a voicemail came in. A voicemail
// may become a desktop notification (the notification presentation reads its caller and conversation); the
// conversation list and detail that will consume the rest do not exist yet, so the records keep the event's
// data as sent.

#include <nlohmann/json.hpp>
#include <string>
#include <variant>

#include "clientcore/core/events/live_event_domain.h"
#include "clientcore/core/events/live_event_reading.h"
#include "engine/json/json_reader.h"

namespace velmora::live {

// "conversation_created".
struct ConversationCreated {
  nlohmann::json body;
  static ConversationCreated fromJson(const nlohmann::json& payload) { return {payload}; }
  bool operator==(const ConversationCreated&) const = default;
};

// "conversation_updated".
struct ConversationUpdated {
  nlohmann::json body;
  static ConversationUpdated fromJson(const nlohmann::json& payload) { return {payload}; }
  bool operator==(const ConversationUpdated&) const = default;
};

// "conversation_deleted": "item_id" names the conversation.
struct ConversationDeleted {
  std::string itemId;
  static ConversationDeleted fromJson(const nlohmann::json& payload) {
    return {requiredIdentifier(engine::JsonReader(payload), "item_id")};
  }
  bool operator==(const ConversationDeleted&) const = default;
};

// "voicemail_received". Missing texts are empty; the conversation id is checked where it becomes a location.
struct VoicemailReceived {
  std::string conversationId;
  std::string callerName;
  std::string callerNumber;
  nlohmann::json body;

  static VoicemailReceived fromJson(const nlohmann::json& payload) {
    const engine::JsonReader in(payload);
    return {in.optionalOr<std::string>("conversation_id", ""), in.optionalOr<std::string>("caller_name", ""),
            in.optionalOr<std::string>("caller_number", ""), payload};
  }
  bool operator==(const VoicemailReceived&) const = default;
};

using ConversationEvent =
    std::variant<ConversationCreated, ConversationUpdated, ConversationDeleted, VoicemailReceived>;

inline const LiveEventDomain<ConversationEvent> conversationEvents{
    "conversationEvents",
    {
        liveEvent<ConversationCreated>("conversation_created"),
        liveEvent<ConversationUpdated>("conversation_updated"),
        liveEvent<ConversationDeleted>("conversation_deleted"),
        liveEvent<VoicemailReceived>("voicemail_received"),
    }};

}  // namespace velmora::live
