#pragma once

// The recent security events of the account, as the activity screen lists them: one item per event read from
// the service's security notifications, with both sides of one e-mail address change folded into one row.

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/json/json_reader.h"

namespace velmora {
class AppLocalizations;
}  // namespace velmora

namespace velmora::security {

struct SecurityActivityItem {
  std::string eventType;
  // The delivery status of the security alert about the event.
  std::string status;
  std::chrono::system_clock::time_point createdAt;

  // The alert did not reach the user: "failed", or a status beginning with "skipped".
  bool alertNotSent() const;

  // A missing, null or unreadable time text, or one past what the system clock holds, reads as `now`; a
  // member of another type than text is a JsonDecodeError.
  static SecurityActivityItem fromJson(const engine::JsonReader& in,
                                       std::chrono::system_clock::time_point now);
  bool operator==(const SecurityActivityItem&) const = default;
};

// The items of a "/me/notifications/recent" body in the order received: its "items" (none when absent or
// null, or when the body is no object; a JsonDecodeError when it is no list), elements that are not JSON
// objects skipped; then collapseEmailPairs.
std::vector<SecurityActivityItem> securityActivityFromJson(const nlohmann::json& body,
                                                           std::chrono::system_clock::time_point now);

// One pass in order: an "email_address_changed_old"/"_new" event that follows the other kind within 60 s of
// the row kept before it is the same change seen from the other address, and only one row stays: the one
// whose alert did not go out, else the earlier one.
std::vector<SecurityActivityItem> collapseEmailPairs(const std::vector<SecurityActivityItem>& items);

// The row title of an event kind ("Security change" for kinds this client does not know).
std::string securityEventTitle(const AppLocalizations& texts, const std::string& eventType);

// The icon family of an event kind; the screen maps each to its glyph.
enum class SecurityEventIcon { password, newDevice, email, passkey, twoFactor, apiKey, other };
SecurityEventIcon securityEventIcon(const std::string& eventType);

}  // namespace velmora::security
