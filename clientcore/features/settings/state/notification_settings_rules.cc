/*
 * Maps each notification switch to a profile field and an update field through pointers to
 * members, so one set of functions serves all the switches. Reading goes from the pending updates
 * to the profile, then through the switch's inversion to the position shown; writing takes the
 * inversion the other way into a ProfileUpdate. The quiet-hours times have their own path, between
 * stored text and QuietTime.
 */
#include "clientcore/features/settings/state/notification_settings_rules.h"

#include <array>
#include <charconv>
#include <cstdio>

namespace velmora::settings {

namespace {

constexpr NotificationSwitch kMuteAll{kMuteAllKey, &BasicProfile::muteAllNotifications,
                                      &ProfileUpdate::muteAllNotifications, true};
constexpr std::array<NotificationSwitch, 6> kTypes = {{
    {"mute_call_notifications", &BasicProfile::muteCallNotifications, &ProfileUpdate::muteCallNotifications,
     true},
    {"mute_sms_notifications", &BasicProfile::muteSmsNotifications, &ProfileUpdate::muteSmsNotifications,
     true},
    {"mute_voicemail_notifications", &BasicProfile::muteVoicemailNotifications,
     &ProfileUpdate::muteVoicemailNotifications, true},
    {"mute_reminder_notifications", &BasicProfile::muteReminderNotifications,
     &ProfileUpdate::muteReminderNotifications, true},
    {"mute_analysis_notifications", &BasicProfile::muteAnalysisNotifications,
     &ProfileUpdate::muteAnalysisNotifications, true},
    {"mute_system_notifications", &BasicProfile::muteSystemNotifications,
     &ProfileUpdate::muteSystemNotifications, true},
}};
constexpr NotificationSwitch kQuietHours{kQuietHoursKey, &BasicProfile::quietHoursEnabled,
                                         &ProfileUpdate::quietHoursEnabled, false};

// Walks from the newest update to the oldest, so the latest value wins. The condition tests
// whether the optional holds a value, not the value itself: a pending false counts as pending. The
// pointer leads into `sending` and is good only while that vector is unchanged.
const std::optional<bool>* pendingValue(const NotificationSwitch& which, const SentUpdates& sending) {
  for (auto at = sending.rbegin(); at != sending.rend(); ++at) {
    if (const std::optional<bool>& value = (*at).*(which.update)) return &value;
  }
  return nullptr;
}

// The whole text must be a number: "07" gives 7, while "7x", " 7" and empty text give nothing.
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

bool isPending(const NotificationSwitch& which, const SentUpdates& sending) {
  return pendingValue(which, sending) != nullptr;
}

bool storedValue(const NotificationSwitch& which, const BasicProfile& profile, const SentUpdates& sending) {
  const std::optional<bool>* pending = pendingValue(which, sending);
  // The first star follows the pointer, the second opens the optional, which pendingValue has
  // already found to be filled.
  return pending ? **pending : profile.*(which.value);
}

bool switchPosition(const NotificationSwitch& which, const BasicProfile& profile,
                    const SentUpdates& sending) {
  // The inequality flips the value just for inverted switches: a stored mute of true with inverted
  // true shows false, and a quiet-hours value of true with inverted false shows true. storedFor
  // applies the same test, which undoes itself, so a position turned into a stored value and back
  // is unchanged.
  return storedValue(which, profile, sending) != which.inverted;
}

bool storedFor(const NotificationSwitch& which, bool position) { return position != which.inverted; }

ProfileUpdate switchUpdate(const NotificationSwitch& which, bool position, const BasicProfile& profile,
                           const std::string& localZone) {
  ProfileUpdate update;
  const bool value = storedFor(which, position);
  update.*(which.update) = value;
  // The zone travels in the same update as the switch, and an existing profile zone is never
  // replaced here.
  if (which.key == kQuietHoursKey && value && profile.timezone.empty() && !localZone.empty()) {
    update.timezone = localZone;
  }
  return update;
}

ProfileUpdate quietTimeUpdate(std::string_view key, QuietTime time) {
  ProfileUpdate update;
  (key == kQuietHoursEndKey ? update.quietHoursEnd : update.quietHoursStart) = quietTimeText(time);
  return update;
}

QuietTime parseQuietTime(std::string_view stored) {
  const std::size_t colon = stored.find(':');
  if (stored.empty() || colon == std::string_view::npos) return {};
  const std::string_view rest = stored.substr(colon + 1);
  // The minute ends at a second colon if there is one: "21:30:00" gives 21 and 30. Without one,
  // find returns npos and substr takes all the rest.
  const std::string_view minute = rest.substr(0, rest.find(':'));
  return {readInt(stored.substr(0, colon)).value_or(22), readInt(minute).value_or(0)};
}

std::string quietTimeText(QuietTime time) {
  char text[16];
  // Both numbers are padded to two digits, so hour 7 and minute 5 give "07:05", which
  // parseQuietTime reads back as the same time.
  std::snprintf(text, sizeof text, "%02d:%02d", time.hour, time.minute);
  return text;
}

}  // namespace velmora::settings
