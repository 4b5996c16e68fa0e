#pragma once

// LoginScreen ("/login"): e-mail and password or Google and Apple, in three modes: plain, link mode (a Google
// or Apple sign-in waits to be added to the account being signed in) and recent-sign-in mode (the service
// wants a fresh sign-in before a sensitive change). The route extra picks the mode: an e-mail text to fill
// in, an OAuthLinkRequest, or LoginReason::recentAuthentication. Where each answer leads is SignInSteps'
// business; the screen holds the form, the busy states and the lockout countdown.
//
// A session ended here (SessionSignedOut: outdated, refused or revoked) is explained by a notice above the
// fields. A step the service asked for after its screen went (the second factor, the new-device check) is
// where the screen goes when it opens, or as soon as the step waits while it is shown.
//
// Keyboard: the fields come first in the focus chain, Enter in the e-mail field moves on, Enter in the
// password field signs in.

#include <gtkmm/button.h>

#include <any>
#include <memory>
#include <optional>
#include <string>

#include "clientcore/core/auth/session_event.h"
#include "clientcore/core/widgets/text_controller.h"
#include "clientcore/features/auth/account_form_screen.h"
#include "clientcore/features/auth/state/lockout_countdown.h"
#include "engine/async/subscription.h"

namespace velmora::widgets {
class NativeLoginFields;
}  // namespace velmora::widgets

namespace velmora::auth {

class LoginScreen : public AccountFormScreen {
 public:
  LoginScreen(engine::Router& router, AuthScreenContext context, const std::any& extra);

  const LockoutCountdown& lockout() const { return lockout_; }
  bool linkMode() const { return link_.has_value(); }
  widgets::NativeLoginFields& fields() { return *fields_; }

  // The sign-in button would do something now.
  bool canSubmit() const;
  // The notice of why the session ended, when one is shown.
  AuthNotice* signedOutNotice() const { return notice_; }

 private:
  void build();
  void refresh() override;
  Gtk::Widget* initialFocus() override;
  void submit();
  void cancelLink();
  void showSignedOut(const std::optional<SessionSignedOut>& signedOut);
  engine::Task<void> runSignIn(std::string email, std::string password);
  // Goes to the step waiting in the sign-in steps; false when none waits.
  bool goToWaitingStep();

  bool recentSignIn_ = false;
  std::shared_ptr<widgets::TextController> email_ = std::make_shared<widgets::TextController>();
  std::shared_ptr<widgets::TextController> password_ = std::make_shared<widgets::TextController>();
  LockoutCountdown lockout_;

  widgets::NativeLoginFields* fields_ = nullptr;
  Gtk::Button* cancel_ = nullptr;
  Gtk::Box* noticeSlot_ = nullptr;
  AuthNotice* notice_ = nullptr;
  engine::Subscription signedOut_;
  engine::Subscription emailChanges_;
  engine::Subscription passwordChanges_;
  engine::Subscription waitingSteps_;
};

}  // namespace velmora::auth
