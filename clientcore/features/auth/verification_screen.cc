#include "clientcore/features/auth/verification_screen.h"

#include <utility>

#include "clientcore/core/errors/auth_exception.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/autofill_field.h"
#include "engine/async/spawn.h"

namespace velmora {

VerificationScreen::VerificationScreen(engine::Router& router, AuthScreenContext context, std::string email)
    : SignInScreenBase(router, std::move(context)), email_(std::move(email)) {
  widgets::setAutomationId(*this, "auth.verify");
  Gtk::Box* form = formColumn();
  form->pack_start(*Gtk::make_managed<AuthHeading>(texts_.authVerifyCheckEmail()), Gtk::PACK_SHRINK);
  form->pack_start(*Gtk::make_managed<AuthBody>(texts_.authVerifyCodeSentToEmail(email_)), Gtk::PACK_SHRINK);
  form->pack_start(*codeField(
                       code_, texts_.commonVerificationCode(), [this] { verify(); }, "auth.verify.code"),
                   Gtk::PACK_SHRINK);
  verify_ = Gtk::make_managed<AuthButton>(texts_.commonVerify(), theme::css::kFilledButton);
  widgets::setAutomationId(*verify_, "auth.verify.submit");
  verify_->signal_clicked().connect([this] { verify(); });
  form->pack_start(*verify_, Gtk::PACK_SHRINK);
  resend_ = Gtk::make_managed<AuthButton>(texts_.commonResendCode(), theme::css::kTextButton, 16);
  widgets::setAutomationId(*resend_, "auth.verify.resend");
  resend_->signal_clicked().connect([this] { resend(); });
  form->pack_start(*resend_, Gtk::PACK_SHRINK);
  placeForm(
      *form, [this] { back(); }, "auth.verify.back");
  codeChanges_ = code_->changes().listen([this](const std::string&) { refresh(); });
  refresh();
  show_all();
}

void VerificationScreen::back() {
  steps_.auth().clearPendingVerification();
  router_.go("/login");
}

void VerificationScreen::refresh() {
  verify_->set_sensitive(!verifying_ && !code_->text().empty());
  verify_->setBusy(verifying_);
  resend_->set_sensitive(!verifying_ && !resending_);
  resend_->setBusy(resending_);
}

void VerificationScreen::verify() {
  if (verifying_ || code_->text().empty()) return;
  verifying_ = true;
  refresh();
  engine::spawn(runVerify(code_->text()), alive_, "verify e-mail");
}

engine::Task<void> VerificationScreen::runVerify(std::string code) {
  engine::AliveToken::Weak alive = alive_.weak();
  std::exception_ptr failure;
  try {
    AuthTokenResponse session = co_await steps_.auth().verifyEmail(email_, std::move(code));
    steps_.auth().clearPendingVerification();
    if (!alive) co_return;
    SignInSteps::EnterOptions options{.fetchProfile = false, .component = "Verification"};
    co_await steps_.enterApp(std::move(session), std::nullopt, options);
    co_return;
  } catch (const engine::CancelledError&) {
    throw;
  } catch (const AuthException& refused) {
    if (refused.code() == "already_verified") {
      steps_.auth().clearPendingVerification();
      if (alive) router_.go("/login", email_);
      co_return;
    }
    failure = std::current_exception();
  } catch (...) {
    failure = std::current_exception();
    logSignInFailure("Failed to verify email", "Verification", failure);
  }
  if (!alive) co_return;
  showFailure(failure);
  verifying_ = false;
  refresh();
}

void VerificationScreen::resend() {
  if (verifying_ || resending_) return;
  resending_ = true;
  refresh();
  engine::spawn(runResend(), alive_, "resend verification");
}

engine::Task<void> VerificationScreen::runResend() {
  engine::AliveToken::Weak alive = alive_.weak();
  std::exception_ptr failure;
  try {
    co_await steps_.auth().resendVerification(email_);
  } catch (const engine::CancelledError&) {
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  if (!alive) co_return;
  if (failure) {
    logSignInFailure("Failed to resend verification code", "Verification", failure);
    showFailure(failure);
  } else {
    showSuccess(texts_.commonNotificationCodeResent());
  }
  resending_ = false;
  refresh();
}

}  // namespace velmora
