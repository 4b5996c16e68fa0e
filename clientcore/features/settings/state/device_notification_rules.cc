#include "clientcore/features/settings/state/device_notification_rules.h"

#include <algorithm>

#include "engine/json/json_reader.h"

namespace velmora::settings {

std::string textOf(const nlohmann::json& device, const char* key) {
  const auto found = device.find(key);
  return found != device.end() && found->is_string() ? found->get<std::string>() : std::string();
}

bool flagOf(const nlohmann::json& device, const char* key) {
  const auto found = device.find(key);
  return found != device.end() && found->is_boolean() && found->get<bool>();
}

std::vector<nlohmann::json> listedDevices(const nlohmann::json& answer) {
  const auto devices = answer.is_object() ? answer.find("devices") : answer.end();
  if (!answer.is_object() || devices == answer.end() || !devices->is_array())
    throw engine::JsonDecodeError("$.devices", "expected a list");
  std::vector<nlohmann::json> listed;
  for (const nlohmann::json& device : *devices) {
    if (!device.is_object()) throw engine::JsonDecodeError("$.devices[]", "expected an object");
    if (flagOf(device, "active")) listed.push_back(device);
  }
  std::stable_sort(listed.begin(), listed.end(), [](const nlohmann::json& a, const nlohmann::json& b) {
    const bool currentA = flagOf(a, "is_current");
    const bool currentB = flagOf(b, "is_current");
    if (currentA != currentB) return currentA;
    return textOf(a, "last_login") > textOf(b, "last_login");
  });
  return listed;
}

std::string platformLabel(const AppLocalizations& texts, std::string_view platform) {
  if (platform == "ios") return texts.deviceNotificationPlatformiOS();
  if (platform == "android") return texts.deviceNotificationPlatformAndroid();
  if (platform == "web") return texts.deviceNotificationPlatformWeb();
  if (platform == "macos") return texts.deviceNotificationPlatformMacOS();
  if (platform == "windows") return texts.deviceNotificationPlatformWindows();
  if (platform == "linux") return texts.deviceNotificationPlatformLinux();
  return texts.commonUnknown();
}

std::string deviceTitle(const AppLocalizations& texts, const nlohmann::json& device) {
  const std::string name = textOf(device, "device_name");
  if (!name.empty()) return name;
  return texts.deviceNotificationFallbackName(platformLabel(texts, textOf(device, "platform")));
}

std::string deviceSubtitle(const AppLocalizations& texts, const nlohmann::json& device) {
  const std::string label = platformLabel(texts, textOf(device, "platform"));
  return flagOf(device, "is_current") ? texts.deviceNotificationPlatformCurrent(label) : label;
}

}  // namespace velmora::settings
