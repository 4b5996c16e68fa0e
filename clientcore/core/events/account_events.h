#pragma once

// The live events of the account's session on this device: a device was removed from the account, or the
// service revoked a device's tokens. Both name the device they are about; the subscriber compares it with
// this device's id and signs out only when they are the same.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>

#include "clientcore/core/events/live_event_domain.h"
#include "clientcore/core/events/live_event_reading.h"
#include "engine/json/json_reader.h"

namespace velmora::live {

// "device_removed". No device named: not this device.
struct DeviceRemoved {
  std::optional<std::string> deviceId;

  static DeviceRemoved fromJson(const nlohmann::json& payload) {
    return {optionalIdentifier(engine::JsonReader(payload), {"device_id"})};
  }
  bool operator==(const DeviceRemoved&) const = default;
};

// "token_revoked": an empty device id names no device; the reason goes into the sign-out's reason.
struct TokenRevoked {
  std::string deviceId;
  std::string reason;

  static TokenRevoked fromJson(const nlohmann::json& payload) {
    const engine::JsonReader in(payload);
    return {identifierOr(in, {"device_id"}, ""), in.optionalOr<std::string>("reason", "")};
  }
  bool operator==(const TokenRevoked&) const = default;
};

using AccountEvent = std::variant<DeviceRemoved, TokenRevoked>;

inline const LiveEventDomain<AccountEvent> accountEvents{"accountEvents",
                                                         {
                                                             liveEvent<DeviceRemoved>("device_removed"),
                                                             liveEvent<TokenRevoked>("token_revoked"),
                                                         }};

}  // namespace velmora::live
