#pragma once

// DeviceInfo: one signed-in device of the account, as the service's device list gives it, with the words a
// row shows for it: the platform's label, the name (or "<platform> device" without one) and the icon kind.
// DeviceList: the whole answer of "/me/devices", the devices and how many of the plan's device slots are in
// use. Shared by the device limit screen and the signed-in devices screen of the security settings.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/utils/utc_instant.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/json/json_reader.h"

namespace velmora {

// Which icon a device's row shows.
enum class DeviceIconKind { apple, android, web, computer, other };

struct DeviceInfo {
  std::string deviceId;
  std::string platform;
  std::string deviceName;
  bool active = false;
  bool isCurrent = false;
  // Absent, null or unreadable: nothing.
  std::optional<utils::UtcInstant> lastLogin;

  // JsonDecodeError for a value of the wrong type under any key.
  static DeviceInfo fromJson(const engine::JsonReader& in);

  std::string platformLabel(const AppLocalizations& texts) const;
  std::string displayName(const AppLocalizations& texts) const;
  DeviceIconKind icon() const;
  // Only active devices other than this one can be signed out from another device.
  bool removable() const { return active && !isCurrent; }

  bool operator==(const DeviceInfo&) const = default;
};

struct DeviceList {
  std::vector<DeviceInfo> devices;
  std::int64_t deviceLimit = 1;
  std::int64_t activeCount = 0;

  // JsonDecodeError without a "devices" list; a device that does not read is left out, and an absent or
  // null count reads as its default.
  static DeviceList fromJson(const nlohmann::json& body);
};

}  // namespace velmora
