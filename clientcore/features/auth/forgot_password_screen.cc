/*
 * Takes an e-mail address, requests a reset code for it and opens the reset screen with that same
 * address. The button and Enter both lead to send(), which starts runSend() as the screen's
 * submit. The address is trimmed wherever it is read, so the button state, the request and the
 * next screen agree on it.
 */
#include "clientcore/features/auth/forgot_password_screen.h"

#include <utility>

#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/autofill_field.h"

namespace velmora::auth {

ForgotPasswordScreen::ForgotPasswordScreen(engine::Router& router, AuthScreenContext context,
                                           const std::string& email)
    : SubmitFormScreen(router, std::move(context)) {
  widgets::setAutomationId(*this, "auth.forgot");
  const std::string prefill = utils::trimmedCopy(email);
  // A prefill of blanks only trims to nothing and leaves the field untouched.
  if (!prefill.empty()) email_->setText(prefill);
  Gtk::Box* form = formColumn();
  form->pack_start(*Gtk::make_managed<AuthHeading>(texts_.authForgotTitle()), Gtk::PACK_SHRINK);
  form->pack_start(*Gtk::make_managed<AuthBody>(texts_.authForgotInstructions()), Gtk::PACK_SHRINK);
  form->pack_start(*Gtk::make_managed<widgets::AutofillField>(
                       context_.texts,
                       widgets::AutofillFieldOptions{.controller = email_,
                                                     .contentType = widgets::NativeTextContentType::username,
                                                     .label = texts_.commonEmail(),
                                                     .prefixIcon = widgets::Glyph::envelopeSimple,
                                                     .onSubmitted = [this] { send(); },
                                                     .semanticsIdentifier = "auth.forgot.email"}),
                   Gtk::PACK_SHRINK);
  addSubmitButton(*form, texts_.authForgotSendCode(), "auth.forgot.submit", [this] { send(); });
  placeForm(
      *form, [this] { router_.popOrGo(routes::login); }, "auth.forgot.back");
  emailChanges_ = email_->changes().listen([this](const std::string&) { refresh(); });
  refresh();
  show_all();
}

// Three spaces count as empty and keep the button off, just as send() would refuse them.
void ForgotPasswordScreen::refresh() { refreshSubmit(!utils::trimmedCopy(email_->text()).empty()); }

void ForgotPasswordScreen::send() {
  const std::string email = utils::trimmedCopy(email_->text());
  if (submitting_ || email.empty()) return;
  startSubmit(runSend(email), "send reset code",
              {.message = "Failed to send reset code", .component = "ForgotPassword"});
}

// Takes the address by value, so the task owns its copy: edits made in the field during the
// request do not change which address the reset screen receives. If the request throws, the lines
// after it are skipped and no reset screen opens.
engine::Task<void> ForgotPasswordScreen::runSend(std::string email) {
  engine::AliveToken::Weak alive = alive_.weak();
  co_await steps().auth().forgotPassword(email);
  if (!alive) co_return;
  // The reset screen opens on top: this one is back to its form for when the user returns.
  submitting_ = false;
  // Has to follow the reset of submitting_, so that the button is refreshed for the idle form
  // before the next screen covers it.
  refresh();
  router_.push(routes::resetPassword, email);
}

}  // namespace velmora::auth
