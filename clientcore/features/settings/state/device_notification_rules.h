#pragma once

// The rules of the per-device notification mutes: how a device of the account's device list reads, which
// devices are listed and in which order, and how a device is named.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::settings {

// One device of GET "/me/devices" as the mutes page shows it. A text member that is missing or not a text
// reads as empty, a flag that is not the literal true as false.
struct NotifiedDevice {
  std::string deviceId;
  std::string platform;
  std::string deviceName;
  bool active = false;
  bool isCurrent = false;
  bool muted = false;
  // As the service sent it; compared as text.
  std::string lastLogin;

  static NotifiedDevice fromJson(const nlohmann::json& device);
  bool operator==(const NotifiedDevice&) const = default;
};

// The active devices of the answer's "devices": the current device first, then by "last_login" descending
// as text (missing is empty, so last). Throws engine::JsonDecodeError when "devices" is not a list of
// objects.
std::vector<NotifiedDevice> listedDevices(const nlohmann::json& answer);

// "iOS", "Android", "Web", "macOS", "Windows", "Linux" for the exact platform values, else "Unknown".
std::string platformLabel(const AppLocalizations& texts, std::string_view platform);
// The device's name, or "<platform label> device" without one.
std::string deviceTitle(const AppLocalizations& texts, const NotifiedDevice& device);
// The platform label, with " · This device" for the current device.
std::string deviceSubtitle(const AppLocalizations& texts, const NotifiedDevice& device);

}  // namespace velmora::settings
