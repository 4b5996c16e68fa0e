#pragma once

// DeviceChallengeScreen ("/device-challenge"): the code the service e-mailed because the sign-in came from a
// device it did not know. At the plan's device limit it says so: once verified, the person removes a device
// on the device limit screen. Every new code replaces the challenge the next verification answers. Leaving
// drops the pending challenge, so a restart opens the sign-in screen.

#include <memory>
#include <string>

#include "clientcore/core/auth/device_challenge_args.h"
#include "clientcore/core/widgets/text_controller.h"
#include "clientcore/features/auth/auth_screen_context.h"
#include "clientcore/features/auth/widgets/auth_text_views.h"
#include "engine/async/alive_token.h"
#include "engine/async/subscription.h"

namespace velmora {

// Whether the challenge's account already uses every device its plan allows (a restored challenge, with
// limit 0, never does).
bool atDeviceLimit(const DeviceChallengeResponse& response);

class DeviceChallengeScreen : public SignInScreenBase {
 public:
  DeviceChallengeScreen(engine::Router& router, AuthScreenContext context, DeviceChallengeArgs args);

  std::shared_ptr<widgets::TextController> code() { return code_; }
  AuthButton& verifyButton() { return *verify_; }
  AuthButton& resendButton() { return *resend_; }
  const std::string& challengeToken() const { return challengeToken_; }
  void back();

 private:
  void refresh();
  void verify();
  void resend();
  engine::Task<void> runVerify(std::string code);
  engine::Task<void> runResend();

  DeviceChallengeArgs args_;
  std::string challengeToken_;
  std::shared_ptr<widgets::TextController> code_ = std::make_shared<widgets::TextController>();
  bool verifying_ = false;
  bool resending_ = false;
  AuthButton* verify_ = nullptr;
  AuthButton* resend_ = nullptr;
  engine::Subscription codeChanges_;
  engine::AliveToken alive_;
};

}  // namespace velmora
