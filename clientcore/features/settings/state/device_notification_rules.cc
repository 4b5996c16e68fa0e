/*
 * Turns the service's device list into the rows of the mutes page. Single members are read
 * leniently, with defaults for what is missing or of the wrong type, but a broken list is refused
 * as a whole. Inactive devices are dropped before sorting, and titles and subtitles fall back on
 * the platform's label.
 */
#include "clientcore/features/settings/state/device_notification_rules.h"

#include <algorithm>

#include "engine/json/json_reader.h"

namespace velmora::settings {

namespace {

std::string textOf(const nlohmann::json& device, const char* key) {
  const auto found = device.find(key);
  return found != device.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The type is checked first because get<bool> throws on anything else; the text "true" or the
// number 1 therefore reads as false.
bool flagOf(const nlohmann::json& device, const char* key) {
  const auto found = device.find(key);
  return found != device.end() && found->is_boolean() && found->get<bool>();
}

}  // namespace

NotifiedDevice NotifiedDevice::fromJson(const nlohmann::json& device) {
  return {.deviceId = textOf(device, "device_id"),
          .platform = textOf(device, "platform"),
          .deviceName = textOf(device, "device_name"),
          .active = flagOf(device, "active"),
          .isCurrent = flagOf(device, "is_current"),
          .muted = flagOf(device, "device_muted"),
          .lastLogin = textOf(device, "last_login")};
}

std::vector<NotifiedDevice> listedDevices(const nlohmann::json& answer) {
  // The end iterator stands in when the answer is not an object, so find runs on objects only and
  // all bad shapes meet in one error.
  const auto devices = answer.is_object() ? answer.find("devices") : answer.end();
  if (!answer.is_object() || devices == answer.end() || !devices->is_array())
    throw engine::JsonDecodeError("$.devices", "expected a list");
  std::vector<NotifiedDevice> listed;
  for (const nlohmann::json& device : *devices) {
    // One entry that is not an object fails the whole list, even when the others are readable.
    if (!device.is_object()) throw engine::JsonDecodeError("$.devices[]", "expected an object");
    NotifiedDevice read = NotifiedDevice::fromJson(device);
    // A device without an "active" flag reads as inactive and is left out.
    if (read.active) listed.push_back(std::move(read));
  }
  // With the current device last seen "2025-01-10" and others at "2025-01-15" and "2025-02-01",
  // the order is 01-10, 02-01, 01-15. Text order matches time order only when the values share one
  // format. Equal values keep the service's order, because the sort is stable.
  std::stable_sort(listed.begin(), listed.end(), [](const NotifiedDevice& a, const NotifiedDevice& b) {
    if (a.isCurrent != b.isCurrent) return a.isCurrent;
    return a.lastLogin > b.lastLogin;
  });
  return listed;
}

// The match is exact, letter case included: "iOS" would read as unknown, "ios" does not.
std::string platformLabel(const AppLocalizations& texts, std::string_view platform) {
  if (platform == "ios") return texts.deviceNotificationPlatformiOS();
  if (platform == "android") return texts.deviceNotificationPlatformAndroid();
  if (platform == "web") return texts.deviceNotificationPlatformWeb();
  if (platform == "macos") return texts.deviceNotificationPlatformMacOS();
  if (platform == "windows") return texts.deviceNotificationPlatformWindows();
  if (platform == "linux") return texts.deviceNotificationPlatformLinux();
  return texts.commonUnknown();
}

std::string deviceTitle(const AppLocalizations& texts, const NotifiedDevice& device) {
  if (!device.deviceName.empty()) return device.deviceName;
  return texts.deviceNotificationFallbackName(platformLabel(texts, device.platform));
}

std::string deviceSubtitle(const AppLocalizations& texts, const NotifiedDevice& device) {
  const std::string label = platformLabel(texts, device.platform);
  return device.isCurrent ? texts.deviceNotificationPlatformCurrent(label) : label;
}

}  // namespace velmora::settings
