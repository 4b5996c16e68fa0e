#pragma once

// SecurityCodeStatus: where the account's daily security code stands, as GET "/me/daily-code" answers it:
// whether the service holds the shared secret (and perhaps its copy of it, or the day's code), and whether a
// custom password replaces the code. The security code status provider holds it; the profile's daily-code
// and custom-password cards read it. A key of another JSON type fails the reading with JsonDecodeError.
//
// `secret` and `dailyCode` are secrets: they are never logged, shown or stored outside the keyring.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "clientcore/core/utils/utc_instant.h"

namespace velmora {

struct SecurityCodeStatus {
  bool hasSecret = false;
  // The service's copy of the secret, Base64.
  std::optional<std::string> secret;
  // The day's code as the service computed it.
  std::optional<std::string> dailyCode;
  bool hasCustomPassword = false;
  bool customPasswordExpired = false;
  // Nothing when missing or not a date-time.
  std::optional<utils::UtcInstant> customPasswordExpiresAt;
  // Any number, cut to a whole number.
  std::int64_t expirationDays = 0;

  // "custom_password_set_at" is checked to be a text and dropped.
  static SecurityCodeStatus fromJson(const nlohmann::json& json);

  bool operator==(const SecurityCodeStatus&) const = default;
};

}  // namespace velmora
