#include <glib.h>

#include <cctype>

#include "clientcore/core/auth/mfa_records.h"
#include "clientcore/core/auth/passkey_info.h"

namespace velmora {

nlohmann::json MFAChangeProof::toJson() const {
  nlohmann::json body{{"password", password}};
  if (isBackupCode) {
    std::string upper = code;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    body["backup_code"] = upper;
  } else {
    body["totp_code"] = code;
  }
  return body;
}

std::optional<std::chrono::system_clock::time_point> parseIsoTimestamp(const std::string& text) {
  GTimeZone* local = g_time_zone_new_local();
  GDateTime* parsed = g_date_time_new_from_iso8601(text.c_str(), local);
  g_time_zone_unref(local);
  if (!parsed) return std::nullopt;
  const auto micros = std::chrono::seconds(g_date_time_to_unix(parsed)) +
                      std::chrono::microseconds(g_date_time_get_microsecond(parsed));
  g_date_time_unref(parsed);
  return std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(micros));
}

std::optional<std::chrono::system_clock::time_point> PasskeyInfo::createdAtTime() const {
  return parseIsoTimestamp(createdAt);
}

std::optional<std::chrono::system_clock::time_point> PasskeyInfo::lastUsedAtTime() const {
  return lastUsedAt ? parseIsoTimestamp(*lastUsedAt) : std::nullopt;
}

}  // namespace velmora
