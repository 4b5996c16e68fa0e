#include "clientcore/features/auth/verification_screen.h"

#include <utility>

#include "clientcore/core/errors/auth_exception.h"
#include "clientcore/core/navigation/routes.h"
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
  codeChanges_ = code_->changes().listen([this](const std::string&) { refresh(); });
  refresh();
  show_all();
}

void VerificationScreen::refresh() { refreshButtons(!code_->text().empty()); }

void VerificationScreen::verify() {
  if (submitting_ || code_->text().empty()) return;
  startSubmit(runVerify(code_->text()), "verify e-mail");
}

engine::Task<void> VerificationScreen::runVerify(std::string code) {
  engine::AliveToken::Weak alive = alive_.weak();
  try {
    AuthTokenResponse session = co_await steps_.auth().verifyEmail(email_, std::move(code));
    steps_.auth().clearPendingVerification();
    if (!alive) co_return;
    SignInSteps::EnterOptions options{.fetchProfile = false, .component = "Verification"};
    co_await steps_.enterApp(std::move(session), std::nullopt, options);
  } catch (const engine::CancelledError&) {
    // Not settle(): the refusals are told apart by type, and every failure but one goes on to the form.
    throw;
  } catch (const AuthException& refused) {
    // An address verified meanwhile (another device, an earlier code) is a way back to the sign-in; other
    // refusals are the user's to read, not the log's.
    if (refused.code() != "already_verified") throw;
    steps_.auth().clearPendingVerification();
    if (alive) router_.go(routes::login, email_);
  } catch (...) {
    logSignInFailure("Failed to verify email", "Verification", std::current_exception());
    throw;
  }
}

engine::Task<std::string> VerificationScreen::requestNewCode() {
  co_await steps_.auth().resendVerification(email_);
  co_return std::string();
}

}  // namespace velmora::auth
