#pragma once

// MFARequiredResponse: what the service sends when a sign-in needs the second factor: the challenge to
// answer, the kind of factor, and whether the account also has a passkey. Carried by MFARequiredException to
// the second-factor screen.

#include <string>

#include "engine/json/json_reader.h"

namespace velmora {

struct MFARequiredResponse {
  std::string challengeToken;
  std::string mfaType = "totp";
  bool hasPasskey = false;

  // Throws JsonDecodeError without a "challenge_token" text or for a value of another type.
  static MFARequiredResponse fromJson(const engine::JsonReader& in) {
    return {in.required<std::string>("challenge_token"), in.optionalOr<std::string>("mfa_type", "totp"),
            in.optionalOr<bool>("has_passkey", false)};
  }

  bool operator==(const MFARequiredResponse&) const = default;
};

}  // namespace velmora
