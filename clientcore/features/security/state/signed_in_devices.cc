/*
 * Reads the device list response into records and gives each device the name its row shows.
 * SignedInDevices::fromJson reads each element through SignedInDevice::fromJson, so one unreadable
 * device fails the whole list. The label methods take the catalog on each call, so the records
 * hold no translated text.
 */
#include "clientcore/features/security/state/signed_in_devices.h"

#include "clientcore/core/auth/passkey_info.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora {

SignedInDevice SignedInDevice::fromJson(const engine::JsonReader& in) {
  SignedInDevice device;
  device.deviceId = in.optional<std::string>("device_id").value_or("");
  device.platform = in.optional<std::string>("platform").value_or("");
  device.deviceName = in.optional<std::string>("device_name").value_or("");
  device.active = in.optional<bool>("active").value_or(false);
  device.isCurrent = in.optional<bool>("is_current").value_or(false);
  // Without a text the time stays unset.
  if (std::optional<std::string> login = in.optional<std::string>("last_login"))
    device.lastLogin = parseIsoTimestamp(*login);
  return device;
}

// Matches the exact lower-case names; any other spelling, or an empty platform, gets the "unknown"
// label.
std::string SignedInDevice::platformLabel(const AppLocalizations& texts) const {
  if (platform == "ios") return texts.deviceNotificationPlatformiOS();
  if (platform == "android") return texts.deviceNotificationPlatformAndroid();
  if (platform == "web") return texts.deviceNotificationPlatformWeb();
  if (platform == "macos") return texts.deviceNotificationPlatformMacOS();
  if (platform == "windows") return texts.deviceNotificationPlatformWindows();
  if (platform == "linux") return texts.deviceNotificationPlatformLinux();
  return texts.commonUnknown();
}

// A device with neither name nor known platform still gets a title, built from the "unknown"
// label.
std::string SignedInDevice::displayName(const AppLocalizations& texts) const {
  if (!deviceName.empty()) return deviceName;
  return texts.deviceNotificationFallbackName(platformLabel(texts));
}

SignedInDevices SignedInDevices::fromJson(const nlohmann::json& body) {
  engine::JsonReader in(body);
  SignedInDevices result;
  for (const engine::JsonReader& element : in.member("devices").elements())
    result.devices.push_back(SignedInDevice::fromJson(element));
  // Both numbers come from the response and are not checked against the list, so activeCount can
  // differ from the active devices in it.
  result.deviceLimit = in.optional<std::int64_t>("device_limit").value_or(1);
  result.activeCount = in.optional<std::int64_t>("active_count").value_or(0);
  return result;
}

}  // namespace velmora
