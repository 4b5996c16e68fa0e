/*
 * Turns the body of a security notification response into activity rows and gives each event kind
 * its title and icon. securityActivityFromJson reads the elements one by one and passes the whole
 * list through collapseEmailPairs, which compares each item with the last row kept. The current
 * time is handed in rather than read here, so all items of one body share the same fallback time.
 * Nothing is kept between calls.
 */
#include "clientcore/features/security/state/security_activity.h"

#include <cstdlib>
#include <optional>

#include "clientcore/core/utils/utc_instant.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::security {

namespace {

constexpr std::string_view kEmailOld = "email_address_changed_old";
constexpr std::string_view kEmailNew = "email_address_changed_new";
// In microseconds: 60'000'000 is 60 s, the unit the distance between two items is measured in.
constexpr std::chrono::microseconds kPairWindow{60'000'000};

// Both kinds count as one event for folding, title and icon, so a folded row reads the same
// whichever side was kept.
bool isEmailChange(const std::string& kind) { return kind == kEmailOld || kind == kEmailNew; }

}  // namespace

bool SecurityActivityItem::alertNotSent() const {
  return status == "failed" || status.starts_with("skipped");
}

SecurityActivityItem SecurityActivityItem::fromJson(const engine::JsonReader& in,
                                                    std::chrono::system_clock::time_point now) {
  SecurityActivityItem item;
  item.eventType = in.optionalOr<std::string>("event_type", "");
  item.status = in.optionalOr<std::string>("status", "");
  // Set before the time is read, so each way of failing below simply leaves it in place.
  item.createdAt = now;
  if (const std::optional<std::string> createdAt = in.optional<std::string>("created_at")) {
    const std::optional<utils::UtcInstant> instant = utils::parseDateTime(*createdAt);
    // Two steps can come up empty here: the text does not parse, or the instant does not fit the
    // system clock.
    if (const auto held = instant ? utils::systemTimeOf(*instant) : std::nullopt) item.createdAt = *held;
  }
  return item;
}

std::vector<SecurityActivityItem> securityActivityFromJson(const nlohmann::json& body,
                                                           std::chrono::system_clock::time_point now) {
  std::vector<SecurityActivityItem> items;
  const std::optional<std::vector<engine::JsonReader>> elements =
      engine::JsonReader(body).optional<std::vector<engine::JsonReader>>("items");
  if (!elements) return items;
  for (const engine::JsonReader& element : *elements) {
    // Only a non-object is skipped; an object with a member of the wrong type throws and fails the
    // whole list.
    if (!element.isObject()) continue;
    items.push_back(SecurityActivityItem::fromJson(element, now));
  }
  return collapseEmailPairs(items);
}

// Looks back one row only, so a pair with another event between its two sides stays as two rows.
// The distance is absolute, which makes the pass work for lists sorted either way.
std::vector<SecurityActivityItem> collapseEmailPairs(const std::vector<SecurityActivityItem>& items) {
  std::vector<SecurityActivityItem> result;
  result.reserve(items.size());
  for (const SecurityActivityItem& item : items) {
    if (result.empty()) {
      result.push_back(item);
      continue;
    }
    SecurityActivityItem& last = result.back();
    // Apart in microseconds: the clock's nanoseconds overflow between times far on either side of 1970.
    const auto apart =
        std::chrono::abs(std::chrono::time_point_cast<std::chrono::microseconds>(item.createdAt) -
                         std::chrono::time_point_cast<std::chrono::microseconds>(last.createdAt));
    // Two events of the same kind are separate changes and both stay. The window is open at its
    // end: 59 s apart folds, exactly 60 s does not.
    if (!isEmailChange(item.eventType) || !isEmailChange(last.eventType) ||
        item.eventType == last.eventType || apart >= kPairWindow) {
      result.push_back(item);
      continue;
    }
    // Replaces the kept row in place, time and kind included, so the next item is measured against
    // the new one. Example: "old" delivered at 12:00:00 and "new" failed at 12:00:20 leave the
    // failed row of 12:00:20; had both failed, the row of 12:00:00 would stay.
    if (item.alertNotSent() && !last.alertNotSent()) last = item;
  }
  return result;
}

std::string securityEventTitle(const AppLocalizations& texts, const std::string& eventType) {
  if (eventType == "password_changed") return texts.securityEventPasswordChanged();
  if (eventType == "new_device_signin") return texts.securityEventNewDeviceSignin();
  if (isEmailChange(eventType)) return texts.securityEventEmailChanged();
  if (eventType == "passkey_added") return texts.securityEventPasskeyAdded();
  if (eventType == "passkey_removed") return texts.securityEventPasskeyRemoved();
  if (eventType == "mfa_enabled") return texts.securityEventMFAEnabled();
  if (eventType == "mfa_disabled") return texts.settingsMfasettingsscreenTwoFactorAuthenticationDisab();
  if (eventType == "mfa_recovery_code_used") return texts.securityEventMFARecoveryUsed();
  if (eventType == "api_key_created") return texts.securityEventAPIKeyCreated();
  if (eventType == "api_key_revoked") return texts.securityEventAPIKeyRevoked();
  return texts.securityEventOther();
}

SecurityEventIcon securityEventIcon(const std::string& eventType) {
  if (eventType == "password_changed") return SecurityEventIcon::password;
  if (eventType == "new_device_signin") return SecurityEventIcon::newDevice;
  if (isEmailChange(eventType)) return SecurityEventIcon::email;
  if (eventType == "passkey_added" || eventType == "passkey_removed") return SecurityEventIcon::passkey;
  // Using a recovery code shares the icon of switching two-factor on or off, though each of the
  // three has its own title.
  if (eventType == "mfa_enabled" || eventType == "mfa_disabled" || eventType == "mfa_recovery_code_used")
    return SecurityEventIcon::twoFactor;
  if (eventType == "api_key_created" || eventType == "api_key_revoked") return SecurityEventIcon::apiKey;
  return SecurityEventIcon::other;
}

}  // namespace velmora::security
