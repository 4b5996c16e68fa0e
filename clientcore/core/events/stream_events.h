#pragma once

// The stream's own live events: the service confirms a connection ("connected"), and keeps it alive
// ("heartbeat"). Any event feeds the stream's watchdog; a confirmation also tells listeners that what was
// sent while the stream was down is lost (job budget hints, say), so that they read it again.

#include <nlohmann/json.hpp>
#include <variant>

#include "clientcore/core/events/live_event_domain.h"

namespace velmora::live {

// "connected".
struct StreamConfirmed {
  static StreamConfirmed fromJson(const nlohmann::json&) { return {}; }
  bool operator==(const StreamConfirmed&) const = default;
};

// "heartbeat".
struct Heartbeat {
  static Heartbeat fromJson(const nlohmann::json&) { return {}; }
  bool operator==(const Heartbeat&) const = default;
};

using StreamEvent = std::variant<StreamConfirmed, Heartbeat>;

inline const LiveEventDomain<StreamEvent> streamEvents{"streamEvents",
                                                       {
                                                           liveEvent<StreamConfirmed>("connected"),
                                                           liveEvent<Heartbeat>("heartbeat"),
                                                       }};

}  // namespace velmora::live
