#pragma once

// VerificationScreen ("/verify"): the code the service e-mailed after a sign-up, or after a sign-in with an
// e-mail not yet verified. A right code signs the person in; an address that turns out to be verified already
// goes back to the sign-in with the e-mail filled in. Leaving drops the pending verification.

#include <memory>
#include <string>

#include "clientcore/core/widgets/text_controller.h"
#include "clientcore/features/auth/auth_screen_context.h"
#include "clientcore/features/auth/widgets/auth_text_views.h"
#include "engine/async/alive_token.h"
#include "engine/async/subscription.h"

namespace velmora {

class VerificationScreen : public SignInScreenBase {
 public:
  VerificationScreen(engine::Router& router, AuthScreenContext context, std::string email);

  std::shared_ptr<widgets::TextController> code() { return code_; }
  AuthButton& verifyButton() { return *verify_; }
  AuthButton& resendButton() { return *resend_; }
  void back();

 private:
  void refresh();
  void verify();
  void resend();
  engine::Task<void> runVerify(std::string code);
  engine::Task<void> runResend();

  std::string email_;
  std::shared_ptr<widgets::TextController> code_ = std::make_shared<widgets::TextController>();
  bool verifying_ = false;
  bool resending_ = false;
  AuthButton* verify_ = nullptr;
  AuthButton* resend_ = nullptr;
  engine::Subscription codeChanges_;
  engine::AliveToken alive_;
};

}  // namespace velmora
