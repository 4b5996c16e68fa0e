#pragma once

// The live events of the account's phone numbers: the number the user calls from changed. Its consumer, the
// call engine's caller id, does not exist yet; the broadcast is where it will listen.

#include <nlohmann/json.hpp>
#include <variant>

#include "clientcore/core/events/live_event_domain.h"

namespace velmora::live {

// "preferred_number_changed".
struct PreferredNumberChanged {
  nlohmann::json body;  // the event's data as sent, for the call engine to come

  static PreferredNumberChanged fromJson(const nlohmann::json& payload) { return {payload}; }
  bool operator==(const PreferredNumberChanged&) const = default;
};

using NumbersEvent = std::variant<PreferredNumberChanged>;

inline const LiveEventDomain<NumbersEvent> numbersEvents{
    "numbersEvents",
    {
        liveEvent<PreferredNumberChanged>("preferred_number_changed"),
    }};

}  // namespace velmora::live
