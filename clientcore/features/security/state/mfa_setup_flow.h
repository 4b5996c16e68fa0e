#pragma once

// MFASetupFlow: the steps of enrolling an authenticator app and what a back request does in each, with what
// the setup request gave (the secret and its provisioning URI) and whether the code check runs. A value:
// MFASetupNotifier holds one as its state and replaces it whole on every change; the screen shows it and
// forwards the user's input.
//
//   starting --started--> qrCode --next--> verify --verified--> backupCodes --finish or confirmed leave-->
//   closed with the count;  verify --back--> qrCode;  qrCode --back--> closed without a result
//   starting --startFailed--> the error, from which a new flow starts again

#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace velmora::security {

class MFASetupFlow {
 public:
  enum class Step { qrCode, verify, backupCodes };
  // What a back request leads to.
  enum class Back { close, toQrCode, confirmLeave };

  Step step() const { return step_; }
  bool finished() const { return finished_; }
  const std::vector<std::string>& backupCodes() const { return backupCodes_; }
  const std::optional<std::string>& codeError() const { return codeError_; }
  // The setup request runs; nothing of the steps is shown yet.
  bool starting() const { return starting_; }
  // The failure of the setup request, shown instead of the steps.
  const std::exception_ptr& startError() const { return startError_; }
  const std::string& secret() const { return secret_; }
  const std::string& provisioningUri() const { return provisioningUri_; }
  bool verifying() const { return verifying_; }

  void started(std::string secret, std::string provisioningUri);
  void startFailed(std::exception_ptr error);
  void setVerifying(bool verifying) { verifying_ = verifying; }

  void next();
  // Stores the codes and moves to the last step.
  void verified(std::vector<std::string> codes);
  // The inline error under the code field; typing clears it.
  void setCodeError(std::optional<std::string> error) { codeError_ = std::move(error); }
  void finish() { finished_ = true; }
  std::size_t issuedCount() const { return backupCodes_.size(); }

  // Applies the back request where it needs no question (verify goes back to qrCode and clears the code
  // error) and says what the screen does.
  Back back();

  bool operator==(const MFASetupFlow&) const = default;

 private:
  Step step_ = Step::qrCode;
  bool finished_ = false;
  std::vector<std::string> backupCodes_;
  std::optional<std::string> codeError_;
  bool starting_ = true;
  std::exception_ptr startError_;
  std::string secret_;
  std::string provisioningUri_;
  bool verifying_ = false;
};

}  // namespace velmora::security
