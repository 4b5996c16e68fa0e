#pragma once

// VerificationScreen ("/verify"): the code the service e-mailed after a sign-up, or after a sign-in with an
// e-mail not yet verified. A right code signs the person in; an address that turns out to be verified already
// goes back to the sign-in with the e-mail filled in. Leaving drops the pending verification.

#include <memory>
#include <string>

#include "clientcore/core/widgets/text_controller.h"
#include "clientcore/features/auth/code_entry_screen.h"
#include "engine/async/subscription.h"

namespace velmora::auth {

class VerificationScreen : public CodeEntryScreen {
 public:
  VerificationScreen(engine::Router& router, AuthScreenContext context, std::string email);

  std::shared_ptr<widgets::TextController> code() { return code_; }
  AuthButton& verifyButton() { return submitButton(); }

 private:
  void refresh() override;
  void verify();
  engine::Task<void> runVerify(std::string code);
  engine::Task<std::string> requestNewCode() override;

  std::string email_;
  std::shared_ptr<widgets::TextController> code_ = std::make_shared<widgets::TextController>();
  engine::Subscription codeChanges_;
};

}  // namespace velmora::auth
