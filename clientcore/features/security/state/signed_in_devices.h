#pragma once

// The devices signed in to the account, as "/me/devices" lists them, and how many of the plan's device
// slots are in use.

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/json/json_reader.h"

namespace velmora {

class AppLocalizations;

struct SignedInDevice {
  std::string deviceId;
  std::string platform;
  std::string deviceName;
  bool active = false;
  bool isCurrent = false;
  std::optional<std::chrono::system_clock::time_point> lastLogin;

  // A value of the wrong type under any key fails (JsonDecodeError); absent or null ones read as empty.
  static SignedInDevice fromJson(const engine::JsonReader& in);

  std::string platformLabel(const AppLocalizations& texts) const;
  // The device name, else "<platform> device".
  std::string displayName(const AppLocalizations& texts) const;
  // Only active devices other than this one can be signed out from here.
  bool removable() const { return active && !isCurrent; }
};

struct SignedInDevices {
  std::vector<SignedInDevice> devices;
  std::int64_t deviceLimit = 1;
  std::int64_t activeCount = 0;

  // Fails without a "devices" list.
  static SignedInDevices fromJson(const nlohmann::json& body);
};

}  // namespace velmora
