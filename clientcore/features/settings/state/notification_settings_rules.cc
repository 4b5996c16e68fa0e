#include "clientcore/features/settings/state/notification_settings_rules.h"

#include <array>
#include <charconv>
#include <cstdio>

namespace velmora::settings {

namespace {

constexpr NotificationSwitch kMuteAll{kMuteAllKey, &BasicProfile::muteAllNotifications, true};
constexpr std::array<NotificationSwitch, 6> kTypes = {{
    {"mute_call_notifications", &BasicProfile::muteCallNotifications, true},
    {"mute_sms_notifications", &BasicProfile::muteSmsNotifications, true},
    {"mute_voicemail_notifications", &BasicProfile::muteVoicemailNotifications, true},
    {"mute_reminder_notifications", &BasicProfile::muteReminderNotifications, true},
    {"mute_analysis_notifications", &BasicProfile::muteAnalysisNotifications, true},
    {"mute_system_notifications", &BasicProfile::muteSystemNotifications, true},
}};
constexpr NotificationSwitch kQuietHours{kQuietHoursKey, &BasicProfile::quietHoursEnabled, false};

std::optional<int> readInt(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

const NotificationSwitch& muteAllSwitch() { return kMuteAll; }
std::span<const NotificationSwitch> notificationTypeSwitches() { return kTypes; }
const NotificationSwitch& quietHoursSwitch() { return kQuietHours; }

bool storedValue(const NotificationSwitch& which, const BasicProfile& profile, const PendingValues& pending) {
  const auto found = pending.find(which.key);
  return found != pending.end() ? found->second : profile.*(which.value);
}

bool switchPosition(const NotificationSwitch& which, const BasicProfile& profile,
                    const PendingValues& pending) {
  return storedValue(which, profile, pending) != which.inverted;
}

bool storedFor(const NotificationSwitch& which, bool position) { return position != which.inverted; }

QuietTime parseQuietTime(std::string_view stored) {
  const std::size_t colon = stored.find(':');
  if (stored.empty() || colon == std::string_view::npos) return {};
  const std::string_view rest = stored.substr(colon + 1);
  const std::string_view minute = rest.substr(0, rest.find(':'));
  return {readInt(stored.substr(0, colon)).value_or(22), readInt(minute).value_or(0)};
}

std::string quietTimeText(QuietTime time) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d", time.hour, time.minute);
  return text;
}

}  // namespace velmora::settings
