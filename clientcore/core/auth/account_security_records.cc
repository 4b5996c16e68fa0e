/*
 * Builds the proof body for two-factor changes and turns the ISO time texts of passkeys into
 * system clock times, with none for a text that does not parse.
 */
#include <cctype>

#include "clientcore/core/auth/mfa_records.h"
#include "clientcore/core/models/account/passkey_info.h"
#include "clientcore/core/utils/utc_instant.h"

namespace velmora {

nlohmann::json MFAChangeProof::toJson() const {
  nlohmann::json body{{"password", password}};
  if (isBackupCode) {
    std::string upper = code;
    // Backup codes go out in upper case, "ab12" as "AB12", while a TOTP code is sent as given. The
    // unsigned char cast is needed because toupper is undefined for negative values.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    body["backup_code"] = upper;
  } else {
    body["totp_code"] = code;
  }
  return body;
}

std::optional<std::chrono::system_clock::time_point> parseIsoTimestamp(const std::string& text) {
  const std::optional<utils::UtcInstant> instant = utils::parseDateTime(text);
  if (!instant) return std::nullopt;
  return utils::systemTimeOf(*instant);
}

std::optional<std::chrono::system_clock::time_point> PasskeyInfo::createdAtTime() const {
  return parseIsoTimestamp(createdAt);
}

std::optional<std::chrono::system_clock::time_point> PasskeyInfo::lastUsedAtTime() const {
  return lastUsedAt ? parseIsoTimestamp(*lastUsedAt) : std::nullopt;
}

}  // namespace velmora
