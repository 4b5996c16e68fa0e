/*
 * Builds the e-mail code form and ties it to the shared submit and resend handling. The button and
 * the code field both lead to verify(), which starts runVerify() through startSubmit(); the
 * sign-in steps then do the work. Each change of the code calls refresh(), which lets the buttons
 * follow the text.
 */
#include "clientcore/features/auth/verification_screen.h"

#include <utility>

#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/autofill_field.h"

namespace velmora::auth {

VerificationScreen::VerificationScreen(engine::Router& router, AuthScreenContext context, std::string email)
    : CodeEntryScreen(router, std::move(context),
                      {.task = "resend verification",
                       .failure = "Failed to resend verification code",
                       .component = "Verification"}),
      email_(std::move(email)) {
  widgets::setAutomationId(*this, "auth.verify");
  Gtk::Box* form = formColumn();
  form->pack_start(*Gtk::make_managed<AuthHeading>(texts_.authVerifyCheckEmail()), Gtk::PACK_SHRINK);
  form->pack_start(*Gtk::make_managed<AuthBody>(texts_.authVerifyCodeSentToEmail(email_)), Gtk::PACK_SHRINK);
  form->pack_start(*codeField(
                       code_, texts_.commonVerificationCode(), [this] { verify(); }, "auth.verify.code"),
                   Gtk::PACK_SHRINK);
  addSubmitButton(*form, texts_.commonVerify(), "auth.verify.submit", [this] { verify(); });
  addResendButton(*form, "auth.verify.resend");
  placeForm(
      *form, [this] { backToSignIn(); }, "auth.verify.back");
  // Listens only once the buttons exist, since refresh() reaches them; the direct call after it
  // sets their state before any typing.
  codeChanges_ = code_->changes().listen([this](const std::string&) { refresh(); });
  refresh();
  show_all();
}

void VerificationScreen::refresh() { refreshButtons(!code_->text().empty()); }

void VerificationScreen::verify() {
  // The field's callback does not pass through the button, so its insensitive state is no guard
  // there: an empty code or a second request has to be stopped here.
  if (submitting_ || code_->text().empty()) return;
  startSubmit(runVerify(code_->text()), "verify e-mail");
}

engine::Task<void> VerificationScreen::runVerify(std::string code) {
  co_await steps().verifyEmail(asker(), email_, std::move(code));
}

engine::Task<std::string> VerificationScreen::requestNewCode() {
  // Asks the service directly, without an asker, so this is no step that SignInSteps::cancel()
  // could end.
  co_await steps().auth().resendVerification(email_);
  co_return std::string();
}

}  // namespace velmora::auth
