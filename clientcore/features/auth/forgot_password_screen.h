#pragma once

// ForgotPasswordScreen ("/forgot-password"): asks the service to e-mail a reset code to the address given
// (prefilled from the sign-in screen), then opens the reset screen for it. The service answers the same
// whether or not the address has an account; the next screen's text says so.

#include <memory>
#include <string>

#include "clientcore/core/widgets/text_controller.h"
#include "clientcore/features/auth/auth_screen_context.h"
#include "clientcore/features/auth/widgets/auth_text_views.h"
#include "engine/async/alive_token.h"
#include "engine/async/subscription.h"

namespace velmora {

class ForgotPasswordScreen : public SignInScreenBase {
 public:
  ForgotPasswordScreen(engine::Router& router, AuthScreenContext context, const std::string& email);

  std::shared_ptr<widgets::TextController> email() { return email_; }
  AuthButton& sendButton() { return *send_; }

 private:
  void refresh();
  void send();
  engine::Task<void> runSend(std::string email);

  std::shared_ptr<widgets::TextController> email_ = std::make_shared<widgets::TextController>();
  bool sending_ = false;
  AuthButton* send_ = nullptr;
  engine::Subscription emailChanges_;
  engine::AliveToken alive_;
};

}  // namespace velmora
