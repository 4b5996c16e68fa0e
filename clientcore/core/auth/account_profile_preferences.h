#pragma once

// The account settings that the profile provider mirrors into the preferences store for the code that runs
// without the profile at hand (the call engine reads the auto-recording switches, the voice choice reads the
// AI voice), the account's display name that the profile request and the profile sheet keep, the account's
// AI numbers that the call start reads before the network answers, and the mark of this desktop's device
// registration with the account. They belong to the signed-in account, so sign-out removes them: the next
// account on this desktop never records, speaks or routes a call by the previous one's settings or numbers
// before its own have loaded.

#include <string_view>

#include "engine/platform/preferences.h"

namespace velmora {

inline constexpr std::string_view kAutoRecordingInboundEnabledKey = "auto_recording_inbound_enabled";
inline constexpr std::string_view kAutoRecordingOutboundEnabledKey = "auto_recording_outbound_enabled";
inline constexpr std::string_view kAiVoiceKey = "ai_voice";
inline constexpr std::string_view kUserDisplayNameKey = "user_display_name";
inline constexpr std::string_view kAiNumbersCacheKey = "ai_numbers_cache";
inline constexpr std::string_view kDeviceRegisteredKey = "device_registered";

inline void clearAccountProfilePrefs(engine::platform::Preferences& preferences) {
  preferences.remove(kAutoRecordingInboundEnabledKey);
  preferences.remove(kAutoRecordingOutboundEnabledKey);
  preferences.remove(kAiVoiceKey);
  preferences.remove(kUserDisplayNameKey);
  preferences.remove(kAiNumbersCacheKey);
  preferences.remove(kDeviceRegisteredKey);
}

}  // namespace velmora
