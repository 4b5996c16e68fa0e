#pragma once

// The records of two-factor authentication: the account's status, a new authenticator enrolment, and the
// proof of identity that turning it off or renewing the backup codes requires.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/json/json_reader.h"

namespace velmora {

struct MFAStatusResponse {
  bool totpEnabled = false;
  std::int64_t backupCodesRemaining = 0;

  static MFAStatusResponse fromJson(const engine::JsonReader& in) {
    return {in.optionalOr<bool>("totp_enabled", false),
            in.optionalOr<std::int64_t>("backup_codes_remaining", 0)};
  }
  bool operator==(const MFAStatusResponse&) const = default;
};

// The shared secret and the provisioning URI shown as a QR code. Both are secrets of the enrolment.
struct MFASetupResponse {
  std::string secret;
  std::string provisioningUri;

  static MFASetupResponse fromJson(const engine::JsonReader& in) {
    return {in.required<std::string>("secret"), in.required<std::string>("provisioning_uri")};
  }
};

// The password exactly as typed, and either an authenticator code or a backup code (sent in upper case).
struct MFAChangeProof {
  std::string password;
  std::string code;  // trimmed by whoever builds the proof
  bool isBackupCode = false;

  nlohmann::json toJson() const;
};

}  // namespace velmora
