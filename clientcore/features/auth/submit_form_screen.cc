/*
 * Carries a form's main request from the press to its result. startSubmit() raises submitting_,
 * refreshes the widgets and spawns runSubmit(), which waits for the request and hands a failure to
 * submitEnded(); that lowers the flag and refreshes again. The button's state comes from
 * submitting_, so the flag changes before each refresh(). addSubmitButton() has to run before the
 * first refreshSubmit(), which uses submit_ unchecked.
 */
#include "clientcore/features/auth/submit_form_screen.h"

#include <utility>

#include "clientcore/features/auth/state/sign_in_steps.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"

namespace velmora::auth {

SubmitFormScreen::SubmitFormScreen(engine::Router& router, AuthScreenContext context)
    : SignInScreenBase(router, std::move(context)) {}

void SubmitFormScreen::addSubmitButton(Gtk::Box& form, const std::string& label, const std::string& id,
                                       std::function<void()> onPressed) {
  submit_ = addFilledButton(form, label, id, std::move(onPressed));
}

void SubmitFormScreen::refreshSubmit(bool ready) {
  submit_->set_sensitive(!submitting_ && ready);
  submit_->setBusy(submitting_);
}

void SubmitFormScreen::startSubmit(engine::Task<void> request, const char* label,
                                   SubmitFailureLog failureLog) {
  submitting_ = true;
  refresh();
  engine::spawn(runSubmit(std::move(request), failureLog), alive_, label);
}

void SubmitFormScreen::submitEnded(const std::exception_ptr& failure) {
  if (failure) showFailure(failure);
  submitting_ = false;
  refresh();
}

SignInAsker SubmitFormScreen::asker(LockoutCountdown* lockout) {
  return SignInAsker{.screen = this,
                     .alive = alive_.weak(),
                     .router = &router_,
                     .texts = context_.texts,
                     .notices = this,
                     .lockout = lockout};
}

engine::Task<void> SubmitFormScreen::runSubmit(engine::Task<void> request, SubmitFailureLog failureLog) {
  engine::AliveToken::Weak alive = alive_.weak();
  const engine::JobOutcome<void> outcome = co_await engine::settle(std::move(request));
  // The weak token is tested first because the screen may be gone after the wait, and everything
  // below uses its members. A success also returns here with submitting_ still true, so the button
  // stays busy and cannot be pressed again.
  if (!alive || !outcome.failed()) co_return;
  if (!failureLog.message.empty())
    logSignInFailure(failureLog.message, failureLog.component, outcome.error());
  submitEnded(outcome.error());
}

}  // namespace velmora::auth
