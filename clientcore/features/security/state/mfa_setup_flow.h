#pragma once

// MFASetupFlow: the steps of enrolling an authenticator app and what a back request does in each. The
// screen shows the step and forwards the user's input; the requests themselves are the screen's.
//
//   qrCode --next--> verify --verified--> backupCodes --finish or confirmed leave--> closed with the count
//   verify --back--> qrCode;  qrCode --back--> closed without a result

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

class MFASetupFlow {
 public:
  enum class Step { qrCode, verify, backupCodes };
  // What a back request leads to.
  enum class Back { close, toQrCode, confirmLeave };

  Step step() const { return step_; }
  bool finished() const { return finished_; }
  const std::vector<std::string>& backupCodes() const { return backupCodes_; }
  const std::optional<std::string>& codeError() const { return codeError_; }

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

 private:
  Step step_ = Step::qrCode;
  bool finished_ = false;
  std::vector<std::string> backupCodes_;
  std::optional<std::string> codeError_;
};

}  // namespace velmora
