/*
 * Moves the enrolment between its steps as plain value changes, with no requests of its own. The
 * notifier calls these on a copy of its state and publishes the copy.
 */
#include "clientcore/features/security/state/mfa_setup_flow.h"

#include <utility>

namespace velmora::security {

void MFASetupFlow::next() {
  // Does nothing outside qrCode, so a repeated call can't skip the code check.
  if (step_ == Step::qrCode) step_ = Step::verify;
}

void MFASetupFlow::started(std::string secret, std::string provisioningUri) {
  secret_ = std::move(secret);
  provisioningUri_ = std::move(provisioningUri);
  starting_ = false;
}

void MFASetupFlow::startFailed(std::exception_ptr error) {
  startError_ = std::move(error);
  starting_ = false;
}

void MFASetupFlow::verified(std::vector<std::string> codes) {
  backupCodes_ = std::move(codes);
  codeError_.reset();
  step_ = Step::backupCodes;
}

MFASetupFlow::Back MFASetupFlow::back() {
  // Comes before the step switch, so a finished flow closes without asking again, even on the
  // backup codes step.
  if (finished_) return Back::close;
  switch (step_) {
    case Step::qrCode:
      return Back::close;
    case Step::verify:
      step_ = Step::qrCode;
      codeError_.reset();
      return Back::toQrCode;
    case Step::backupCodes:
      return Back::confirmLeave;
  }
  return Back::close;
}

}  // namespace velmora::security
