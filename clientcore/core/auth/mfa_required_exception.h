#pragma once

// MFARequiredException: the sign-in needs the second factor; the sign-in screen opens the second-factor
// screen with the challenge it carries. Nothing was stored.

#include <stdexcept>
#include <string>

#include "clientcore/core/auth/mfa_required_response.h"

namespace velmora {

class MFARequiredException : public std::runtime_error {
 public:
  explicit MFARequiredException(MFARequiredResponse response)
      : std::runtime_error("MFARequiredException: MFA required (type: " + response.mfaType + ")"),
        response_(std::move(response)) {}
  const MFARequiredResponse& response() const { return response_; }

 private:
  MFARequiredResponse response_;
};

}  // namespace velmora
