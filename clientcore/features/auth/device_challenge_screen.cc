#include "clientcore/features/auth/device_challenge_screen.h"

#include <utility>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/autofill_field.h"
#include "engine/async/spawn.h"

namespace velmora {

bool atDeviceLimit(const DeviceChallengeResponse& response) {
  return response.deviceLimit >= 1 && response.activeCount >= response.deviceLimit;
}

DeviceChallengeScreen::DeviceChallengeScreen(engine::Router& router, AuthScreenContext context,
                                             DeviceChallengeArgs args)
    : SignInScreenBase(router, std::move(context)),
      args_(std::move(args)),
      challengeToken_(args_.response.challengeToken) {
  widgets::setAutomationId(*this, "auth.device_challenge");
  Gtk::Box* form = formColumn();
  form->pack_start(*Gtk::make_managed<AuthHeading>(texts_.authDeviceChallengeTitle()), Gtk::PACK_SHRINK);
  form->pack_start(*Gtk::make_managed<AuthBody>(texts_.authDeviceChallengeBody(args_.response.emailHint)),
                   Gtk::PACK_SHRINK);
  if (atDeviceLimit(args_.response)) {
    form->pack_start(*Gtk::make_managed<AuthBody>(
                         texts_.authDeviceChallengePlanLimit(static_cast<int>(args_.response.deviceLimit))),
                     Gtk::PACK_SHRINK);
  }
  form->pack_start(
      *codeField(
          code_, texts_.commonVerificationCode(), [this] { verify(); }, "auth.device_challenge.code"),
      Gtk::PACK_SHRINK);
  verify_ = Gtk::make_managed<AuthButton>(texts_.commonVerify(), theme::css::kFilledButton);
  widgets::setAutomationId(*verify_, "auth.device_challenge.submit");
  verify_->signal_clicked().connect([this] { verify(); });
  form->pack_start(*verify_, Gtk::PACK_SHRINK);
  resend_ = Gtk::make_managed<AuthButton>(texts_.commonResendCode(), theme::css::kTextButton, 16);
  widgets::setAutomationId(*resend_, "auth.device_challenge.resend");
  resend_->signal_clicked().connect([this] { resend(); });
  form->pack_start(*resend_, Gtk::PACK_SHRINK);
  placeForm(
      *form, [this] { back(); }, "auth.device_challenge.back");
  codeChanges_ = code_->changes().listen([this](const std::string&) { refresh(); });
  refresh();
  show_all();
}

void DeviceChallengeScreen::back() {
  steps_.auth().clearPendingVerification();
  router_.go("/login");
}

void DeviceChallengeScreen::refresh() {
  verify_->set_sensitive(!verifying_ && !resending_ && !code_->text().empty());
  verify_->setBusy(verifying_);
  resend_->set_sensitive(!verifying_ && !resending_);
  resend_->setBusy(resending_);
}

void DeviceChallengeScreen::verify() {
  if (verifying_ || resending_ || code_->text().empty()) return;
  verifying_ = true;
  refresh();
  engine::spawn(runVerify(code_->text()), alive_, "device challenge");
}

engine::Task<void> DeviceChallengeScreen::runVerify(std::string code) {
  engine::AliveToken::Weak alive = alive_.weak();
  std::exception_ptr failure;
  try {
    AuthTokenResponse session = co_await steps_.auth().verifyDeviceChallenge(
        args_.email, std::move(code), args_.response.userId, challengeToken_);
    steps_.auth().clearPendingVerification();
    if (!alive) co_return;
    SignInSteps::EnterOptions options{.fetchProfile = false, .component = "DeviceChallenge"};
    co_await steps_.enterApp(std::move(session), args_.link, options);
    co_return;
  } catch (const engine::CancelledError&) {
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  if (!alive) co_return;
  logSignInFailure("Failed to verify device challenge", "DeviceChallenge", failure);
  showFailure(failure);
  verifying_ = false;
  refresh();
}

void DeviceChallengeScreen::resend() {
  if (verifying_ || resending_) return;
  resending_ = true;
  refresh();
  engine::spawn(runResend(), alive_, "resend device challenge");
}

engine::Task<void> DeviceChallengeScreen::runResend() {
  engine::AliveToken::Weak alive = alive_.weak();
  std::exception_ptr failure;
  std::string token;
  try {
    token = co_await steps_.auth().resendDeviceChallenge(args_.email, args_.response.userId, challengeToken_);
  } catch (const engine::CancelledError&) {
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  if (!alive) co_return;
  if (failure) {
    logSignInFailure("Failed to resend device challenge", "DeviceChallenge", failure);
    showFailure(failure);
  } else {
    challengeToken_ = token;
    showSuccess(texts_.commonNotificationCodeResent());
  }
  resending_ = false;
  refresh();
}

}  // namespace velmora
