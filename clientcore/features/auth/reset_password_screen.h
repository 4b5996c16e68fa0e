#pragma once

// ResetPasswordScreen ("/reset-password"): the e-mailed reset code and a new password, typed twice. The
// fields are checked when the button is pressed (the first failing check shows its error under its field;
// typing in a field clears its own error); the checklist of the password rules shows while the new password
// has focus or text. A reset goes back to the sign-in with the e-mail filled in.

#include <memory>
#include <string>

#include "clientcore/core/auth/password_validation.h"
#include "clientcore/core/widgets/text_controller.h"
#include "clientcore/features/auth/code_entry_screen.h"
#include "clientcore/features/auth/state/reset_password_check.h"
#include "engine/async/subscription.h"

namespace velmora::widgets {
class PasswordRequirements;
}  // namespace velmora::widgets

namespace velmora::auth {

class ResetPasswordScreen : public CodeEntryScreen {
 public:
  ResetPasswordScreen(engine::Router& router, AuthScreenContext context, std::string email);

  widgets::AutofillField& codeInput() { return *codeField_; }
  widgets::AutofillField& newPasswordInput() { return *newField_; }
  widgets::AutofillField& confirmationInput() { return *confirmField_; }
  widgets::PasswordRequirements& requirements() { return *requirements_; }
  AuthButton& resetButton() { return submitButton(); }
  const ResetPasswordErrors& errors() const { return errors_; }

 private:
  void refresh() override;
  void showErrors();
  void reset();
  engine::Task<void> runReset(std::string code, std::string password);
  engine::Task<std::string> requestNewCode() override;

  std::string email_;
  std::shared_ptr<widgets::TextController> code_ = std::make_shared<widgets::TextController>();
  std::shared_ptr<widgets::TextController> newPassword_ = std::make_shared<widgets::TextController>();
  std::shared_ptr<widgets::TextController> confirmation_ = std::make_shared<widgets::TextController>();
  PasswordValidation validation_ = PasswordValidation::validate("");
  ResetPasswordErrors errors_;
  bool newPasswordFocused_ = false;

  widgets::AutofillField* codeField_ = nullptr;
  widgets::AutofillField* newField_ = nullptr;
  widgets::AutofillField* confirmField_ = nullptr;
  widgets::PasswordRequirements* requirements_ = nullptr;
  engine::Subscription codeChanges_;
  engine::Subscription newChanges_;
  engine::Subscription confirmChanges_;
};

}  // namespace velmora::auth
