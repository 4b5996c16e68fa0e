#pragma once

// The rules of the notification settings: the account's notification switches (profile keys, what each
// switch shows and sends), the pending values that hold a switch until the service answers, and the quiet
// hours' stored times ("HH:MM", 24-hour).

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "clientcore/core/models/basic_profile.h"

namespace velmora::settings {

// One switch of the page: its profile key, the profile's value, and whether the switch shows the inverse
// of that value (a mute flag shown as "allowed").
struct NotificationSwitch {
  std::string_view key;
  bool BasicProfile::*value;
  bool inverted;
};

inline constexpr std::string_view kMuteAllKey = "mute_all_notifications";
inline constexpr std::string_view kQuietHoursKey = "quiet_hours_enabled";
inline constexpr std::string_view kQuietHoursStartKey = "quiet_hours_start";
inline constexpr std::string_view kQuietHoursEndKey = "quiet_hours_end";

// The master switch, the six type switches in the page's order, the quiet-hours switch.
const NotificationSwitch& muteAllSwitch();
std::span<const NotificationSwitch> notificationTypeSwitches();
const NotificationSwitch& quietHoursSwitch();

// Pending values by key, from a change until the service answered it.
using PendingValues = std::map<std::string, bool, std::less<>>;

// The stored value a switch stands for now: the pending one, else the profile's.
bool storedValue(const NotificationSwitch& which, const BasicProfile& profile, const PendingValues& pending);
// The position the switch shows.
bool switchPosition(const NotificationSwitch& which, const BasicProfile& profile,
                    const PendingValues& pending);
// What a new switch position stores.
bool storedFor(const NotificationSwitch& which, bool position);

struct QuietTime {
  int hour = 22;
  int minute = 0;
  bool operator==(const QuietTime&) const = default;
};
// Empty or without ":" is 22:00; otherwise the hour (22 when it does not read) and the minute (0 when it
// does not read) around the first ":".
QuietTime parseQuietTime(std::string_view stored);
// "07:05".
std::string quietTimeText(QuietTime time);

}  // namespace velmora::settings
