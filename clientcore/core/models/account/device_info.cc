#include "clientcore/core/models/account/device_info.h"

#include "clientcore/core/models/json/page_reader.h"

namespace velmora {

DeviceInfo DeviceInfo::fromJson(const engine::JsonReader& in) {
  DeviceInfo device;
  device.deviceId = in.optionalOr<std::string>("device_id", "");
  device.platform = in.optionalOr<std::string>("platform", "");
  device.deviceName = in.optionalOr<std::string>("device_name", "");
  device.active = in.optionalOr<bool>("active", false);
  device.isCurrent = in.optionalOr<bool>("is_current", false);
  if (const std::optional<std::string> lastLogin = in.optional<std::string>("last_login")) {
    device.lastLogin = utils::parseDateTime(*lastLogin);
  }
  return device;
}

std::string DeviceInfo::platformLabel(const AppLocalizations& texts) const {
  if (platform == "ios") return texts.deviceNotificationPlatformiOS();
  if (platform == "android") return texts.deviceNotificationPlatformAndroid();
  if (platform == "web") return texts.deviceNotificationPlatformWeb();
  if (platform == "macos") return texts.deviceNotificationPlatformMacOS();
  if (platform == "windows") return texts.deviceNotificationPlatformWindows();
  if (platform == "linux") return texts.deviceNotificationPlatformLinux();
  return texts.commonUnknown();
}

std::string DeviceInfo::displayName(const AppLocalizations& texts) const {
  if (!deviceName.empty()) return deviceName;
  return texts.deviceNotificationFallbackName(platformLabel(texts));
}

DeviceIconKind DeviceInfo::icon() const {
  if (platform == "ios") return DeviceIconKind::apple;
  if (platform == "android") return DeviceIconKind::android;
  if (platform == "web") return DeviceIconKind::web;
  if (platform == "macos" || platform == "windows" || platform == "linux") return DeviceIconKind::computer;
  return DeviceIconKind::other;
}

DeviceList DeviceList::fromJson(const nlohmann::json& body) {
  const engine::JsonReader in(body);
  DeviceList list;
  list.devices = readPageElements(in.required<engine::JsonReader>("devices"), "devices",
                                  UnreadableItems::skip, [](const engine::JsonReader& device) {
                                    if (!device.isObject()) device.fail("expected an object");
                                    return DeviceInfo::fromJson(device);
                                  });
  list.deviceLimit = in.optionalOr<std::int64_t>("device_limit", 1);
  list.activeCount = in.optionalOr<std::int64_t>("active_count", 0);
  return list;
}

}  // namespace velmora
