#pragma once

// MFASetupScreen: enrols an authenticator app in three steps: scan the QR code (or copy the setup key),
// confirm one code, save the backup codes. It closes with the number of backup codes issued once the user
// has them (or chose to leave without saving them), and without a result when left from the first step.
// Back from the code step returns to the QR code; back from the last step asks first. The secret and the
// codes live only in this page and go with it.

#include <exception>
#include <memory>
#include <string>

#include "clientcore/core/auth/auth_service.h"
#include "clientcore/core/widgets/text_controller.h"
#include "clientcore/features/security/state/mfa_setup_flow.h"
#include "clientcore/features/security/state/secret_clipboard.h"
#include "clientcore/features/security/widgets/security_page.h"
#include "engine/async/alive_token.h"
#include "engine/async/subscription.h"
#include "engine/state/provider_container.h"

namespace velmora {

namespace widgets {
class AppTextField;
}
namespace security_parts {
class BusyButton;
}

class MFASetupScreen : public SecurityPage {
 public:
  MFASetupScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                 engine::ProviderContainer& container);

  const MFASetupFlow& flow() const { return flow_; }

 private:
  void render();
  void renderQrCode();
  void renderVerify();
  void renderBackupCodes();
  void startSetup();
  engine::Task<void> start();
  engine::Task<void> verifyCode();
  engine::Task<void> handleBack();
  void finish();

  std::shared_ptr<const AppLocalizations> texts_;
  std::shared_ptr<AuthService> auth_;
  std::shared_ptr<SecretClipboard> clipboard_;
  MFASetupFlow flow_;
  bool starting_ = true;
  std::exception_ptr startError_;
  std::string secret_;
  std::string provisioningUri_;
  bool verifying_ = false;
  std::shared_ptr<widgets::TextController> code_ = std::make_shared<widgets::TextController>();
  engine::Subscription codeChanges_;
  widgets::AppTextField* codeField_ = nullptr;
  security_parts::BusyButton* verifyButton_ = nullptr;
  engine::AliveToken alive_;
};

}  // namespace velmora
