#pragma once

// ForgotPasswordScreen ("/forgot-password"): asks the service to e-mail a reset code to the address given
// (prefilled from the sign-in screen), then opens the reset screen for it. The service answers the same
// whether or not the address has an account; the next screen's text says so.

#include <memory>
#include <string>

#include "clientcore/core/widgets/text_controller.h"
#include "clientcore/features/auth/submit_form_screen.h"
#include "clientcore/features/auth/widgets/auth_text_views.h"
#include "engine/async/subscription.h"

namespace velmora::auth {

class ForgotPasswordScreen : public SubmitFormScreen {
 public:
  ForgotPasswordScreen(engine::Router& router, AuthScreenContext context, const std::string& email);

  std::shared_ptr<widgets::TextController> email() { return email_; }
  AuthButton& sendButton() { return *submit_; }

 private:
  void refresh() override;
  void send();
  engine::Task<void> runSend(std::string email);

  std::shared_ptr<widgets::TextController> email_ = std::make_shared<widgets::TextController>();
  engine::Subscription emailChanges_;
};

}  // namespace velmora::auth
