#pragma once

// The rules of the notification settings: the account's notification switches (profile keys, what each
// switch shows and sends), the values of the updates on their way that hold a switch until the service
// answers, and the quiet hours' stored times ("HH:MM", 24-hour).

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/models/account/basic_profile.h"
#include "clientcore/core/models/account/profile_update.h"

namespace velmora::settings {

// One switch of the page: its profile key, the profile's value, the update's member that changes it, and
// whether the switch shows the inverse of that value (a mute flag shown as "allowed").
struct NotificationSwitch {
  std::string_view key;
  bool BasicProfile::*value;
  std::optional<bool> ProfileUpdate::*update;
  bool inverted;
};

inline constexpr std::string_view kMuteAllKey = "mute_all_notifications";
inline constexpr std::string_view kQuietHoursKey = "quiet_hours_enabled";
inline constexpr std::string_view kQuietHoursStartKey = "quiet_hours_start";
inline constexpr std::string_view kQuietHoursEndKey = "quiet_hours_end";

struct QuietTime {
  int hour = 22;
  int minute = 0;
  bool operator==(const QuietTime&) const = default;
};

// The master switch, the six type switches in the page's order, the quiet-hours switch.
const NotificationSwitch& muteAllSwitch();
std::span<const NotificationSwitch> notificationTypeSwitches();
const NotificationSwitch& quietHoursSwitch();

// The updates on their way, oldest first (ProfileSettingsState::sending).
using SentUpdates = std::vector<ProfileUpdate>;

// An update on its way changes the switch's value.
bool isPending(const NotificationSwitch& which, const SentUpdates& sending);
// The stored value a switch stands for now: the latest pending one, else the profile's.
bool storedValue(const NotificationSwitch& which, const BasicProfile& profile, const SentUpdates& sending);
// The position the switch shows.
bool switchPosition(const NotificationSwitch& which, const BasicProfile& profile, const SentUpdates& sending);
// What a new switch position stores.
bool storedFor(const NotificationSwitch& which, bool position);
// The update a new switch position sends: its one member, and, when it turns quiet hours on for an account
// without a time zone, the desktop's `localZone` (when it names one).
ProfileUpdate switchUpdate(const NotificationSwitch& which, bool position, const BasicProfile& profile,
                           const std::string& localZone);
// The update of a quiet-hours time picked for `key` (kQuietHoursStartKey or kQuietHoursEndKey).
ProfileUpdate quietTimeUpdate(std::string_view key, QuietTime time);

// Empty or without ":" is 22:00; otherwise the hour (22 when it does not read) and the minute (0 when it
// does not read) around the first ":".
QuietTime parseQuietTime(std::string_view stored);
// "07:05".
std::string quietTimeText(QuietTime time);

}  // namespace velmora::settings
