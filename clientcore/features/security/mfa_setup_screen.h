#pragma once

// MFASetupScreen: enrols an authenticator app in three steps: scan the QR code (or copy the setup key),
// confirm one code, save the backup codes. It closes with the number of backup codes issued once the user
// has them (or chose to leave without saving them), and without a result when left from the first step.
// Back from the code step returns to the QR code; back from the last step asks first. The secret and the
// codes live only in this page's MFASetupNotifier and go with it; the page shows its flow and forwards
// the input.

#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "clientcore/core/platform/secret_clipboard.h"
#include "clientcore/core/widgets/text_controller.h"
#include "clientcore/features/security/state/mfa_setup_flow.h"
#include "clientcore/features/security/widgets/security_page.h"
#include "engine/async/alive_token.h"
#include "engine/async/subscription.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::widgets {
class AppTextField;
}  // namespace velmora::widgets

namespace velmora::security {

namespace parts {
class BusyButton;
}

class MFASetupScreen : public SecurityPage {
 public:
  MFASetupScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                 engine::ProviderContainer& container);

 private:
  // Which part of the page a flow shows: a change of it builds the page anew; within one part only the code
  // field and the verify button follow the flow, so the field keeps its text and focus.
  struct Shown {
    std::exception_ptr failure;
    bool starting;
    MFASetupFlow::Step step;
    bool operator==(const Shown&) const = default;
  };
  void follow(const MFASetupFlow& flow);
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
  engine::Ref ref_;
  std::shared_ptr<SecretClipboard> clipboard_;
  // The flow as last shown.
  MFASetupFlow flow_;
  std::optional<Shown> shown_;
  std::shared_ptr<widgets::TextController> code_ = std::make_shared<widgets::TextController>();
  engine::Subscription codeChanges_;
  widgets::AppTextField* codeField_ = nullptr;
  parts::BusyButton* verifyButton_ = nullptr;
  engine::AliveToken alive_;
};

}  // namespace velmora::security
