#include "clientcore/features/auth/code_entry_screen.h"

#include <utility>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/widgets/accessibility.h"
#include "engine/async/spawn.h"

namespace velmora {

CodeEntryScreen::CodeEntryScreen(engine::Router& router, AuthScreenContext context,
                                 CodeResendNames resendNames)
    : SignInScreenBase(router, std::move(context)), resendNames_(std::move(resendNames)) {}

void CodeEntryScreen::addSubmitButton(Gtk::Box& form, const std::string& label, const std::string& id,
                                      std::function<void()> onPressed) {
  submit_ = addFilledButton(form, label, id, std::move(onPressed));
}

void CodeEntryScreen::addResendButton(Gtk::Box& form, const std::string& id) {
  resend_ = Gtk::make_managed<AuthButton>(texts_.commonResendCode(), theme::css::kTextButton, 16);
  widgets::setAutomationId(*resend_, id);
  resend_->signal_clicked().connect([this] { resend(); });
  form.pack_start(*resend_, Gtk::PACK_SHRINK);
}

void CodeEntryScreen::refreshButtons(bool submitReady) {
  submit_->set_sensitive(!submitting_ && submitReady);
  submit_->setBusy(submitting_);
  if (resend_ == nullptr) return;
  resend_->set_sensitive(!submitting_ && !resending_);
  resend_->setBusy(resending_);
}

void CodeEntryScreen::startSubmit(engine::Task<void> request, const char* label) {
  submitting_ = true;
  refresh();
  engine::spawn(std::move(request), alive_, label);
}

void CodeEntryScreen::submitFailed(const std::exception_ptr& failure) {
  showFailure(failure);
  submitting_ = false;
  refresh();
}

void CodeEntryScreen::resend() {
  if (submitting_ || resending_) return;
  resending_ = true;
  refresh();
  engine::spawn(runResend(), alive_, resendNames_.task);
}

engine::Task<std::string> CodeEntryScreen::requestNewCode() { co_return std::string(); }

void CodeEntryScreen::newCodeSent(const std::string&) {}

engine::Task<void> CodeEntryScreen::runResend() {
  engine::AliveToken::Weak alive = alive_.weak();
  std::exception_ptr failure;
  std::string answer;
  try {
    answer = co_await requestNewCode();
  } catch (const engine::CancelledError&) {
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  if (!alive) co_return;
  if (failure) {
    logSignInFailure(resendNames_.failure, resendNames_.component, failure);
    showFailure(failure);
  } else {
    newCodeSent(answer);
    showSuccess(texts_.commonNotificationCodeResent());
  }
  resending_ = false;
  refresh();
}

}  // namespace velmora
