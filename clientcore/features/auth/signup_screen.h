#pragma once

// SignupScreen ("/signup"): a password account from name, e-mail and password, or an account through Google
// or Apple. The create button waits until the name and the e-mail are there and the password meets all five
// rules, shown live in the checklist below it. A password account is not signed in: the service e-mails a
// code, saved as the pending verification, and the person goes on to "/verify".

#include <memory>
#include <optional>
#include <string>

#include "clientcore/core/auth/password_validation.h"
#include "clientcore/core/widgets/text_controller.h"
#include "clientcore/features/auth/account_form_screen.h"
#include "engine/async/subscription.h"

namespace velmora::widgets {
class AppTextField;
class AutofillField;
class PasswordRequirements;
}  // namespace velmora::widgets

namespace velmora::auth {

class SignupScreen : public AccountFormScreen {
 public:
  SignupScreen(engine::Router& router, AuthScreenContext context);

  bool canSubmit() const;
  widgets::AppTextField& nameField() { return *name_; }
  widgets::AutofillField& emailField() { return *email_; }
  widgets::AutofillField& passwordField() { return *password_; }
  widgets::PasswordRequirements& requirements() { return *requirements_; }

 private:
  void build();
  void refresh() override;
  void submit();
  void leave();
  engine::Task<void> runSignUp(std::string name, std::string email, std::string password);

  std::shared_ptr<widgets::TextController> nameText_ = std::make_shared<widgets::TextController>();
  std::shared_ptr<widgets::TextController> emailText_ = std::make_shared<widgets::TextController>();
  std::shared_ptr<widgets::TextController> passwordText_ = std::make_shared<widgets::TextController>();
  PasswordValidation validation_ = PasswordValidation::validate("");

  widgets::AppTextField* name_ = nullptr;
  widgets::AutofillField* email_ = nullptr;
  widgets::AutofillField* password_ = nullptr;
  widgets::PasswordRequirements* requirements_ = nullptr;
  engine::Subscription nameChanges_;
  engine::Subscription emailChanges_;
  engine::Subscription passwordChanges_;
};

}  // namespace velmora::auth
