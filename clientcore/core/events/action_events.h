#pragma once

// The live events of action items: one was created, updated or deleted, or the analysis of a call brought
// its action items and events together ("items_sync"). Each change marks the conversation of the call it
// came from ("call_sid"), whose detail then fetches its items again; an analysis with something in it may
// become a desktop notification. The actions feed that will take in the records themselves does not exist
// yet, so the records keep the event's data as sent.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>

#include "clientcore/core/events/live_event_domain.h"
#include "clientcore/core/events/live_event_reading.h"
#include "engine/json/json_reader.h"

namespace velmora::live {

// "action_created".
struct ActionCreated {
  std::optional<std::string> callSid;
  nlohmann::json body;
  static ActionCreated fromJson(const nlohmann::json& payload) {
    return {optionalIdentifier(engine::JsonReader(payload), {"call_sid"}), payload};
  }
  bool operator==(const ActionCreated&) const = default;
};

// "action_updated".
struct ActionUpdated {
  std::optional<std::string> callSid;
  nlohmann::json body;
  static ActionUpdated fromJson(const nlohmann::json& payload) {
    return {optionalIdentifier(engine::JsonReader(payload), {"call_sid"}), payload};
  }
  bool operator==(const ActionUpdated&) const = default;
};

// "action_deleted": "item_id" names the action item.
struct ActionDeleted {
  std::string itemId;
  static ActionDeleted fromJson(const nlohmann::json& payload) {
    return {requiredIdentifier(engine::JsonReader(payload), "item_id")};
  }
  bool operator==(const ActionDeleted&) const = default;
};

// "items_sync": the counts are 0 when missing.
struct ItemsSynced {
  std::optional<std::string> callSid;
  std::int64_t actionCount = 0;
  std::int64_t eventCount = 0;
  nlohmann::json body;

  static ItemsSynced fromJson(const nlohmann::json& payload) {
    const engine::JsonReader in(payload);
    return {optionalIdentifier(in, {"call_sid"}), in.optionalOr<std::int64_t>("action_count", 0),
            in.optionalOr<std::int64_t>("event_count", 0), payload};
  }
  bool operator==(const ItemsSynced&) const = default;
};

using ActionEvent = std::variant<ActionCreated, ActionUpdated, ActionDeleted, ItemsSynced>;

inline const LiveEventDomain<ActionEvent> actionEvents{"actionEvents",
                                                       {
                                                           liveEvent<ActionCreated>("action_created"),
                                                           liveEvent<ActionUpdated>("action_updated"),
                                                           liveEvent<ActionDeleted>("action_deleted"),
                                                           liveEvent<ItemsSynced>("items_sync"),
                                                       }};

}  // namespace velmora::live
