/*
 * Runs the resend half of a code screen and its way back. A click goes through resend(), which
 * sets resending_ and spawns runResend(); that awaits the derived screen's requestNewCode() and
 * hands a successful answer to newCodeSent(). The derived refresh() is expected to call
 * refreshButtons(), which turns resending_ and submitting_ into button states.
 */
#include "clientcore/features/auth/code_entry_screen.h"

#include <utility>

#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/widgets/accessibility.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"

namespace velmora::auth {

CodeEntryScreen::CodeEntryScreen(engine::Router& router, AuthScreenContext context,
                                 CodeResendNames resendNames)
    : SubmitFormScreen(router, std::move(context)), resendNames_(std::move(resendNames)) {}

void CodeEntryScreen::addResendButton(Gtk::Box& form, const std::string& id) {
  resend_ = Gtk::make_managed<AuthButton>(texts_.commonResendCode(), theme::css::kTextButton, 16);
  widgets::setAutomationId(*resend_, id);
  resend_->signal_clicked().connect([this] { resend(); });
  form.pack_start(*resend_, Gtk::PACK_SHRINK);
}

void CodeEntryScreen::refreshButtons(bool submitReady) {
  refreshSubmit(submitReady);
  // A screen may refresh without ever having added a resend button.
  if (resend_ == nullptr) return;
  resend_->set_sensitive(!submitting_ && !resending_);
  resend_->setBusy(resending_);
}

void CodeEntryScreen::backToSignIn() {
  // Going back gives up the verification: a code on its way is not waited for.
  steps().cancel(this);
  steps().auth().clearPendingVerification();
  router_.go(routes::login);
}

void CodeEntryScreen::resend() {
  if (submitting_ || resending_) return;
  // Set before the task is spawned, so a second click returns at the check above.
  resending_ = true;
  refresh();
  engine::spawn(runResend(), alive_, resendNames_.task);
}

engine::Task<std::string> CodeEntryScreen::requestNewCode() { co_return std::string(); }

void CodeEntryScreen::newCodeSent(const std::string&) {}

engine::Task<void> CodeEntryScreen::runResend() {
  engine::AliveToken::Weak alive = alive_.weak();
  const engine::JobOutcome<std::string> outcome = co_await engine::settle(requestNewCode());
  // The screen may be gone after the wait; from here on its members are touched only while it
  // lives.
  if (!alive) co_return;
  if (outcome.failed()) {
    logSignInFailure(resendNames_.failure, resendNames_.component, outcome.error());
    showFailure(outcome.error());
  } else {
    newCodeSent(outcome.value());
    showSuccess(texts_.commonNotificationCodeResent());
  }
  // Cleared after success and failure alike, otherwise the button would stay busy for good.
  resending_ = false;
  refresh();
}

}  // namespace velmora::auth
