#include "clientcore/features/auth/forgot_password_screen.h"

#include <utility>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/autofill_field.h"
#include "engine/async/spawn.h"

namespace velmora {

ForgotPasswordScreen::ForgotPasswordScreen(engine::Router& router, AuthScreenContext context,
                                           const std::string& email)
    : SignInScreenBase(router, std::move(context)) {
  widgets::setAutomationId(*this, "auth.forgot");
  const std::string prefill = trimmed(email);
  if (!prefill.empty()) email_->setText(prefill);
  Gtk::Box* form = formColumn();
  form->pack_start(*Gtk::make_managed<AuthHeading>(texts_.authForgotTitle()), Gtk::PACK_SHRINK);
  form->pack_start(*Gtk::make_managed<AuthBody>(texts_.authForgotInstructions()), Gtk::PACK_SHRINK);
  form->pack_start(*Gtk::make_managed<widgets::AutofillField>(
                       context_.texts,
                       widgets::AutofillFieldOptions{.controller = email_,
                                                     .contentType = widgets::NativeTextContentType::username,
                                                     .label = texts_.commonEmail(),
                                                     .prefixIcon = widgets::Glyph::envelope,
                                                     .onSubmitted = [this] { send(); },
                                                     .semanticsIdentifier = "auth.forgot.email"}),
                   Gtk::PACK_SHRINK);
  send_ = Gtk::make_managed<AuthButton>(texts_.authForgotSendCode(), theme::css::kFilledButton);
  widgets::setAutomationId(*send_, "auth.forgot.submit");
  send_->signal_clicked().connect([this] { send(); });
  form->pack_start(*send_, Gtk::PACK_SHRINK);
  placeForm(
      *form, [this] { router_.popOrGo("/login"); }, "auth.forgot.back");
  emailChanges_ = email_->changes().listen([this](const std::string&) { refresh(); });
  refresh();
  show_all();
}

void ForgotPasswordScreen::refresh() {
  send_->set_sensitive(!sending_ && !trimmed(email_->text()).empty());
  send_->setBusy(sending_);
}

void ForgotPasswordScreen::send() {
  const std::string email = trimmed(email_->text());
  if (sending_ || email.empty()) return;
  sending_ = true;
  refresh();
  engine::spawn(runSend(email), alive_, "send reset code");
}

engine::Task<void> ForgotPasswordScreen::runSend(std::string email) {
  engine::AliveToken::Weak alive = alive_.weak();
  std::exception_ptr failure;
  try {
    co_await steps_.auth().forgotPassword(email);
  } catch (const engine::CancelledError&) {
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  if (!alive) co_return;
  sending_ = false;
  refresh();
  if (failure) {
    logSignInFailure("Failed to send reset code", "ForgotPassword", failure);
    showFailure(failure);
    co_return;
  }
  router_.push("/reset-password", email);
}

}  // namespace velmora
