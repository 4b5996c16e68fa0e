#pragma once

// MFAVerificationScreen ("/mfa-verify"): the second factor of a password sign-in: a code from the
// authenticator app, or one of the saved backup codes. The route extra carries the challenge, the e-mail of
// the sign-in (for the new-device check the service may ask for next) and the account link to finish, if
// any. Switching between the two kinds clears the half-typed code; going back gives the sign-in up (a code
// on its way is not waited for). This desktop
// has no passkeys, so a challenge that allows one offers nothing more.

#include <memory>
#include <optional>
#include <string>

#include "clientcore/core/auth/oauth_link_request.h"
#include "clientcore/core/navigation/route_extra.h"
#include "clientcore/core/widgets/text_controller.h"
#include "clientcore/features/auth/code_entry_screen.h"
#include "engine/async/subscription.h"

namespace velmora::widgets {
class AppTextField;
}  // namespace velmora::widgets

namespace velmora::auth {

class MFAVerificationScreen : public CodeEntryScreen {
 public:
  MFAVerificationScreen(engine::Router& router, AuthScreenContext context, MfaRouteExtra challenge,
                        std::optional<OAuthLinkRequest> link);

  bool backupMode() const { return backup_; }
  widgets::AutofillField& authenticatorInput() { return *totpField_; }
  widgets::AppTextField& backupInput() { return *backupField_; }
  AuthButton& verifyButton() { return submitButton(); }
  Gtk::Button& switchButton() { return *switch_; }

 private:
  void refresh() override;
  void toggleMode();
  void verify();
  engine::Task<void> runVerify(std::string code, bool backup);
  const std::string& codeText() const;

  MfaRouteExtra challenge_;
  std::optional<OAuthLinkRequest> link_;
  std::shared_ptr<widgets::TextController> totp_ = std::make_shared<widgets::TextController>();
  std::shared_ptr<widgets::TextController> backupCode_ = std::make_shared<widgets::TextController>();
  bool backup_ = false;

  AuthBody* subtitle_ = nullptr;
  widgets::AutofillField* totpField_ = nullptr;
  widgets::AppTextField* backupField_ = nullptr;
  Gtk::Button* switch_ = nullptr;
  engine::Subscription totpChanges_;
  engine::Subscription backupChanges_;
};

}  // namespace velmora::auth
