#include "clientcore/core/logging/log_redaction.h"

#include <array>
#include <string>

namespace velmora {
namespace {

std::string normaliseKey(std::string_view key) {
  std::string out;
  out.reserve(key.size());
  for (char c : key) {
    if (c == '_' || c == '-' || c == ' ' || c == '.') continue;
    out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  return out;
}

// A key that contains one of these is a secret wherever it appears ("refreshToken", "client_secret").
constexpr std::array<std::string_view, 11> kSecretParts{
    "token",  "password", "passwd",     "secret",     "apikey",    "authorization",
    "cookie", "verifier", "credential", "passphrase", "privatekey"};

// Short words that would match innocent keys as parts ("statusCode", "footprint") are secrets only as the
// whole key.
constexpr std::array<std::string_view, 24> kSecretKeys{
    "code",        "otp",       "totp",         "pin",         "sdp",          "dsn",
    "otpcode",     "mfacode",   "backupcode",   "backupcodes", "recoverycode", "recoverycodes",
    "verifycode",  "authcode",  "securitycode", "dailycode",   "smscode",      "emailcode",
    "onetimecode", "resetcode", "totpcode",     "devicecode",  "usercode",     "verificationcode"};

LogPayload redactValue(const LogPayload& value) {
  if (value.is_object()) {
    LogPayload out = LogPayload::object();
    for (const auto& [key, member] : value.items()) {
      out[key] = isSecretLogKey(key) ? LogPayload(kRedactedValue) : redactValue(member);
    }
    return out;
  }
  if (value.is_array()) {
    LogPayload out = LogPayload::array();
    for (const auto& element : value) out.push_back(redactValue(element));
    return out;
  }
  return value;
}

}  // namespace

bool isSecretLogKey(std::string_view key) {
  const std::string normal = normaliseKey(key);
  for (auto part : kSecretParts) {
    if (normal.find(part) != std::string::npos) return true;
  }
  for (auto whole : kSecretKeys) {
    if (normal == whole) return true;
  }
  return false;
}

LogPayload redactLogPayload(const LogPayload& payload) { return redactValue(payload); }

}  // namespace velmora
