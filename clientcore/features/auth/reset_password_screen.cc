#include "clientcore/features/auth/reset_password_screen.h"

#include <utility>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/autofill_field.h"
#include "clientcore/core/widgets/password_requirements.h"
#include "engine/async/spawn.h"

namespace velmora {

ResetPasswordScreen::ResetPasswordScreen(engine::Router& router, AuthScreenContext context, std::string email)
    : SignInScreenBase(router, std::move(context)), email_(std::move(email)) {
  widgets::setAutomationId(*this, "auth.reset");
  Gtk::Box* form = formColumn();
  form->pack_start(*Gtk::make_managed<AuthHeading>(texts_.authResetTitle()), Gtk::PACK_SHRINK);
  form->pack_start(*Gtk::make_managed<AuthBody>(texts_.authResetInstructions(email_)), Gtk::PACK_SHRINK);
  codeField_ = codeField(code_, texts_.authResetCodeField(), nullptr, "auth.reset.code");
  form->pack_start(*codeField_, Gtk::PACK_SHRINK);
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
  requirements_->set_no_show_all(true);
  form->pack_start(*requirements_, Gtk::PACK_SHRINK);
  confirmField_ = password(
      confirmation_, texts_.authResetConfirmPassword(), [this] { reset(); }, "auth.reset.confirm_password");
  form->pack_start(*confirmField_, Gtk::PACK_SHRINK);
  reset_ = Gtk::make_managed<AuthButton>(texts_.authResetSubmit(), theme::css::kFilledButton);
  widgets::setAutomationId(*reset_, "auth.reset.submit");
  reset_->signal_clicked().connect([this] { reset(); });
  form->pack_start(*reset_, Gtk::PACK_SHRINK);
  resend_ = Gtk::make_managed<AuthButton>(texts_.commonResendCode(), theme::css::kTextButton, 16);
  widgets::setAutomationId(*resend_, "auth.reset.resend");
  resend_->signal_clicked().connect([this] { resend(); });
  form->pack_start(*resend_, Gtk::PACK_SHRINK);
  placeForm(
      *form, [this] { router_.popOrGo("/login"); }, "auth.reset.back");

  Gtk::Widget& newEditable = newField_->field().editable();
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
    validation_ = PasswordValidation::validate(text);
    requirements_->show(validation_);
    errors_.newPassword.reset();
    showErrors();
    refresh();
  });
  confirmChanges_ = confirmation_->changes().listen([this](const std::string&) {
    errors_.confirmation.reset();
    showErrors();
  });
  show_all();
  refresh();
}

void ResetPasswordScreen::refresh() {
  requirements_->set_visible(newPasswordFocused_ || !newPassword_->text().empty());
  if (requirements_->get_visible()) requirements_->show_all();
  reset_->set_sensitive(!submitting_);
  reset_->setBusy(submitting_);
  resend_->set_sensitive(!submitting_ && !resending_);
  resend_->setBusy(resending_);
}

void ResetPasswordScreen::showErrors() {
  codeField_->setError(errors_.code);
  newField_->setError(errors_.newPassword);
  confirmField_->setError(errors_.confirmation);
}

void ResetPasswordScreen::reset() {
  if (submitting_) return;
  errors_ = checkResetPassword(texts_, code_->text(), newPassword_->text(), confirmation_->text());
  showErrors();
  if (errors_.any()) return;
  submitting_ = true;
  refresh();
  engine::spawn(runReset(code_->text(), newPassword_->text()), alive_, "reset password");
}

engine::Task<void> ResetPasswordScreen::runReset(std::string code, std::string password) {
  engine::AliveToken::Weak alive = alive_.weak();
  std::exception_ptr failure;
  try {
    co_await steps_.auth().resetPassword(email_, std::move(code), std::move(password));
  } catch (const engine::CancelledError&) {
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  if (!alive) co_return;
  if (!failure) {
    showSuccess(texts_.authResetSuccess());
    router_.go("/login", email_);
    co_return;
  }
  logSignInFailure("Failed to reset password", "ResetPassword", failure);
  showFailure(failure);
  submitting_ = false;
  refresh();
}

void ResetPasswordScreen::resend() {
  if (submitting_ || resending_) return;
  resending_ = true;
  refresh();
  engine::spawn(runResend(), alive_, "resend reset code");
}

engine::Task<void> ResetPasswordScreen::runResend() {
  engine::AliveToken::Weak alive = alive_.weak();
  std::exception_ptr failure;
  try {
    co_await steps_.auth().forgotPassword(email_);
  } catch (const engine::CancelledError&) {
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  if (!alive) co_return;
  if (failure) {
    logSignInFailure("Failed to resend reset code", "ResetPassword", failure);
    showFailure(failure);
  } else {
    showSuccess(texts_.commonNotificationCodeResent());
  }
  resending_ = false;
  refresh();
}

}  // namespace velmora
