#pragma once

// The rules of the per-device notification mutes: which of the account's devices are listed and in which
// order, and how a device is named. A device is the service's JSON object as it came ("device_id",
// "platform", "device_name", "is_current", "device_muted", "active", "last_login").

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::settings {

// The objects of the answer's "devices" whose "active" is the literal true: the current device first, then
// by "last_login" descending as text (missing is empty, so last). Throws engine::JsonDecodeError when
// "devices" is not a list of objects.
std::vector<nlohmann::json> listedDevices(const nlohmann::json& answer);

// "iOS", "Android", "Web", "macOS", "Windows", "Linux" for the exact platform values, else "Unknown".
std::string platformLabel(const AppLocalizations& texts, std::string_view platform);
// The device's name, or "<platform label> device" without one.
std::string deviceTitle(const AppLocalizations& texts, const nlohmann::json& device);
// The platform label, with " · This device" for the current device.
std::string deviceSubtitle(const AppLocalizations& texts, const nlohmann::json& device);

std::string textOf(const nlohmann::json& device, const char* key);
bool flagOf(const nlohmann::json& device, const char* key);

}  // namespace velmora::settings
