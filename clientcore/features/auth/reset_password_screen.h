#pragma once

// ResetPasswordScreen ("/reset-password"): the e-mailed reset code and a new password, typed twice. The
// fields are checked when the button is pressed (the first failing check shows its error under its field;
// typing in a field clears its own error); the checklist of the password rules shows while the new password
// has focus or text. A reset goes back to the sign-in with the e-mail filled in.

#include <memory>
#include <string>

#include "clientcore/core/auth/password_validation.h"
#include "clientcore/core/widgets/text_controller.h"
#include "clientcore/features/auth/auth_screen_context.h"
#include "clientcore/features/auth/reset_password_check.h"
#include "clientcore/features/auth/widgets/auth_text_views.h"
#include "engine/async/alive_token.h"
#include "engine/async/subscription.h"

namespace velmora {

namespace widgets {
class PasswordRequirements;
}

class ResetPasswordScreen : public SignInScreenBase {
 public:
  ResetPasswordScreen(engine::Router& router, AuthScreenContext context, std::string email);

  widgets::AutofillField& codeInput() { return *codeField_; }
  widgets::AutofillField& newPasswordInput() { return *newField_; }
  widgets::AutofillField& confirmationInput() { return *confirmField_; }
  widgets::PasswordRequirements& requirements() { return *requirements_; }
  AuthButton& resetButton() { return *reset_; }
  AuthButton& resendButton() { return *resend_; }
  const ResetPasswordErrors& errors() const { return errors_; }

 private:
  void refresh();
  void showErrors();
  void reset();
  void resend();
  engine::Task<void> runReset(std::string code, std::string password);
  engine::Task<void> runResend();

  std::string email_;
  std::shared_ptr<widgets::TextController> code_ = std::make_shared<widgets::TextController>();
  std::shared_ptr<widgets::TextController> newPassword_ = std::make_shared<widgets::TextController>();
  std::shared_ptr<widgets::TextController> confirmation_ = std::make_shared<widgets::TextController>();
  PasswordValidation validation_ = PasswordValidation::validate("");
  ResetPasswordErrors errors_;
  bool submitting_ = false;
  bool resending_ = false;
  bool newPasswordFocused_ = false;

  widgets::AutofillField* codeField_ = nullptr;
  widgets::AutofillField* newField_ = nullptr;
  widgets::AutofillField* confirmField_ = nullptr;
  widgets::PasswordRequirements* requirements_ = nullptr;
  AuthButton* reset_ = nullptr;
  AuthButton* resend_ = nullptr;
  engine::Subscription codeChanges_;
  engine::Subscription newChanges_;
  engine::Subscription confirmChanges_;
  engine::AliveToken alive_;
};

}  // namespace velmora
