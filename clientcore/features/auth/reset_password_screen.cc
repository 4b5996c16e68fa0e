/*
 * Builds the reset form and runs its two requests, the reset itself and a fresh code. Each text
 * controller has a listener that drops its own field's error, and the one for the new password
 * also recomputes validation_ for the checklist. reset() runs all checks at once, stores the
 * result in errors_ and starts the request only if that is empty.
 */
#include "clientcore/features/auth/reset_password_screen.h"

#include <utility>

#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/views/password_requirements.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/autofill_field.h"

namespace velmora::auth {

ResetPasswordScreen::ResetPasswordScreen(engine::Router& router, AuthScreenContext context, std::string email)
    : CodeEntryScreen(router, std::move(context),
                      {.task = "resend reset code",
                       .failure = "Failed to resend reset code",
                       .component = "ResetPassword"}),
      email_(std::move(email)) {
  widgets::setAutomationId(*this, "auth.reset");
  Gtk::Box* form = formColumn();
  form->pack_start(*Gtk::make_managed<AuthHeading>(texts_.authResetTitle()), Gtk::PACK_SHRINK);
  form->pack_start(*Gtk::make_managed<AuthBody>(texts_.authResetInstructions(email_)), Gtk::PACK_SHRINK);
  codeField_ = codeField(code_, texts_.authResetCodeField(), nullptr, "auth.reset.code");
  form->pack_start(*codeField_, Gtk::PACK_SHRINK);
  // Shared by both password fields, so they differ only in controller, label, submit action and
  // id.
  auto password = [this](std::shared_ptr<widgets::TextController> controller, const std::string& label,
                         std::function<void()> onSubmit, const std::string& id) {
    return Gtk::make_managed<widgets::AutofillField>(
        context_.texts, widgets::AutofillFieldOptions{
                            .controller = std::move(controller),
                            .contentType = widgets::NativeTextContentType::newPassword,
                            .label = label,
                            .prefixIcon = widgets::Glyph::lock,
                            .secure = true,
                            .onSubmitted = std::move(onSubmit),
                            .inputAction = onSubmit ? widgets::InputAction::done : widgets::InputAction::next,
                            .semanticsIdentifier = id});
  };
  newField_ = password(newPassword_, texts_.authResetNewPassword(), nullptr, "auth.reset.new_password");
  form->pack_start(*newField_, Gtk::PACK_SHRINK);
  requirements_ = Gtk::make_managed<widgets::PasswordRequirements>(texts_, validation_);
  // Lets refresh() alone decide when the checklist appears; the show_all() below would otherwise
  // reveal it at once.
  requirements_->set_no_show_all(true);
  form->pack_start(*requirements_, Gtk::PACK_SHRINK);
  confirmField_ = password(
      confirmation_, texts_.authResetConfirmPassword(), [this] { reset(); }, "auth.reset.confirm_password");
  form->pack_start(*confirmField_, Gtk::PACK_SHRINK);
  addSubmitButton(*form, texts_.authResetSubmit(), "auth.reset.submit", [this] { reset(); });
  addResendButton(*form, "auth.reset.resend");
  placeForm(
      *form, [this] { router_.popOrGo(routes::login); }, "auth.reset.back");

  Gtk::Widget& newEditable = newField_->field().editable();
  // Focus is tracked in a flag that refresh() reads. Returning false lets GTK go on handling the
  // event.
  newEditable.signal_focus_in_event().connect([this](GdkEventFocus*) {
    newPasswordFocused_ = true;
    refresh();
    return false;
  });
  newEditable.signal_focus_out_event().connect([this](GdkEventFocus*) {
    newPasswordFocused_ = false;
    refresh();
    return false;
  });
  codeChanges_ = code_->changes().listen([this](const std::string&) {
    errors_.code.reset();
    showErrors();
  });
  newChanges_ = newPassword_->changes().listen([this](const std::string& text) {
    // Validated before the checklist is updated, because show() gets the stored result.
    validation_ = PasswordValidation::validate(text);
    requirements_->show(validation_);
    errors_.newPassword.reset();
    showErrors();
    refresh();
  });
  // No refresh() here: neither the checklist nor the button depends on the confirmation.
  confirmChanges_ = confirmation_->changes().listen([this](const std::string&) {
    errors_.confirmation.reset();
    showErrors();
  });
  show_all();
  refresh();
}

void ResetPasswordScreen::refresh() {
  // An empty field shows the rules only while it has focus; once it holds text, they stay after
  // the focus moves on.
  requirements_->set_visible(newPasswordFocused_ || !newPassword_->text().empty());
  if (requirements_->get_visible()) requirements_->show_all();
  // The fields are checked on the press, so the button needs nothing typed.
  refreshButtons(true);
}

void ResetPasswordScreen::showErrors() {
  codeField_->setError(errors_.code);
  newField_->setError(errors_.newPassword);
  confirmField_->setError(errors_.confirmation);
}

void ResetPasswordScreen::reset() {
  if (submitting_) return;
  // Replaces all three errors together, and showErrors() runs before the any() test, so messages
  // from an earlier press vanish even when this one passes.
  errors_ = checkResetPassword(texts_, code_->text(), newPassword_->text(), confirmation_->text());
  showErrors();
  if (errors_.any()) return;
  startSubmit(runReset(code_->text(), newPassword_->text()), "reset password",
              {.message = "Failed to reset password", .component = "ResetPassword"});
}

engine::Task<void> ResetPasswordScreen::runReset(std::string code, std::string password) {
  // Taken before the await, since the screen may be destroyed while the request runs. After it,
  // members may be used only if the token is still alive. A refused reset leaves as an exception
  // at the await, so neither the success notice nor the route change happens.
  engine::AliveToken::Weak alive = alive_.weak();
  co_await steps().auth().resetPassword(email_, std::move(code), std::move(password));
  if (!alive) co_return;
  showSuccess(texts_.authResetSuccess());
  router_.go(routes::login, email_);
}

engine::Task<std::string> ResetPasswordScreen::requestNewCode() {
  // No member is used after this await, so this one needs no alive check.
  co_await steps().auth().forgotPassword(email_);
  co_return std::string();
}

}  // namespace velmora::auth
