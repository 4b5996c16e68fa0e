#pragma once

// DeviceChallengeScreen ("/device-challenge"): the code the service e-mailed because the sign-in came from a
// device it did not know. At the plan's device limit it says so: once verified, the person removes a device
// on the device limit screen. Every new code replaces the challenge the next verification answers. Leaving
// drops the pending challenge, so a restart opens the sign-in screen.

#include <memory>
#include <string>

#include "clientcore/core/auth/device_challenge_args.h"
#include "clientcore/core/widgets/text_controller.h"
#include "clientcore/features/auth/code_entry_screen.h"
#include "engine/async/subscription.h"

namespace velmora::auth {

// Whether the challenge's account already uses every device its plan allows (a restored challenge, with
// limit 0, never does).
bool atDeviceLimit(const DeviceChallengeResponse& response);

class DeviceChallengeScreen : public CodeEntryScreen {
 public:
  DeviceChallengeScreen(engine::Router& router, AuthScreenContext context, DeviceChallengeArgs args);

  std::shared_ptr<widgets::TextController> code() { return code_; }
  AuthButton& verifyButton() { return submitButton(); }
  const std::string& challengeToken() const { return challengeToken_; }

 private:
  void refresh() override;
  void verify();
  engine::Task<void> runVerify(std::string code);
  engine::Task<std::string> requestNewCode() override;
  void newCodeSent(const std::string& challengeToken) override;

  DeviceChallengeArgs args_;
  std::string challengeToken_;
  std::shared_ptr<widgets::TextController> code_ = std::make_shared<widgets::TextController>();
  engine::Subscription codeChanges_;
};

}  // namespace velmora::auth
