/*
 * Builds a form of three password fields and sends the change once they pass validation. Errors
 * are shown at the fields: submit() sets them and an edit of a field clears its own. The rule
 * checklist follows the new password as it is typed, and a successful change shows a notice and
 * leaves the page.
 */
#include "clientcore/features/security/change_password_screen.h"

#include "clientcore/core/auth/password_validation.h"
#include "clientcore/core/views/password_requirements.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/features/security/state/security_form_rules.h"
#include "clientcore/features/security/widgets/security_parts.h"

namespace velmora::security {

namespace {

constexpr std::string_view kLogger = "ChangePassword";

}  // namespace

// `texts` is copied into the base call, not moved, because another argument of that call
// dereferences it and the order in which arguments are evaluated is not fixed.
ChangePasswordScreen::ChangePasswordScreen(std::shared_ptr<const AppLocalizations> texts,
                                           RouteContext context, engine::ProviderContainer& container)
    : SecurityFormPage(texts, context, container, texts->settingsRowChangePassword(),
                       "security.change-password", "change password") {
  const AppLocalizations& t = *texts_;
  column().set_spacing(16);
  // Makes one field and packs it at once, so the order of the calls below is the order on the
  // page; the checklist is packed between two of them to sit under the new password.
  auto field = [this](const std::string& label, std::shared_ptr<widgets::TextController> controller,
                      std::vector<std::string> autofill, widgets::InputAction action, const std::string& id) {
    widgets::AppTextFieldOptions options{.label = label,
                                         .controller = std::move(controller),
                                         .keyboardType = widgets::KeyboardType::visiblePassword,
                                         .inputAction = action,
                                         .autofillHints = std::move(autofill),
                                         .password = true};
    // The form's first field takes the cursor when the page is shown.
    options.autofocus = id == "security.change-password.current";
    // Enter submits from the confirmation field, the one made with `done`; the other two pass
    // `next` and get no submit handler.
    if (action == widgets::InputAction::done)
      options.onSubmitted = [this](const std::string&) { startSubmit(); };
    auto* view = Gtk::make_managed<widgets::AppTextField>(texts_, std::move(options));
    widgets::setAutomationId(view->editable(), id);
    column().pack_start(*view, Gtk::PACK_SHRINK);
    disableWhileBusy(*view);
    return view;
  };
  currentField_ = field(t.profileEditprofilesheetCurrentPassword(), current_, {"password"},
                        widgets::InputAction::next, "security.change-password.current");
  nextField_ = field(t.authResetNewPassword(), next_, {"newPassword"}, widgets::InputAction::next,
                     "security.change-password.new");
  checklist_ = Gtk::make_managed<widgets::PasswordRequirements>(t);
  widgets::setAutomationId(*checklist_, "security.password.rules");
  column().pack_start(*checklist_, Gtk::PACK_SHRINK);
  confirmationField_ =
      field(t.settingsChangepasswordscreenConfirmNewPassword(), confirmation_, {"newPassword"},
            widgets::InputAction::done, "security.change-password.confirmation");
  column().pack_start(*parts::body(t.changePasswordSignOutNotice(), true), Gtk::PACK_SHRINK);
  addSubmitButton(t.settingsRowChangePassword(), "security.change-password.submit");

  clearErrorOnChange(*current_, *currentField_);
  clearErrorOnChange(*confirmation_, *confirmationField_);
  // The new password has its own handler because an edit must also update the checklist. Typing
  // "a" shows the rules checked against "a"; deleting it again hides them.
  onTextChange(*next_, [this](const std::string& text) {
    nextField_->setError(std::nullopt);
    checklist_->show(PasswordValidation::validate(text));
    checklist_->set_visible(!text.empty());
  });
  show_all();
  // Has to follow show_all(), which would otherwise make the checklist visible while the field is
  // still empty.
  checklist_->set_visible(false);
}

engine::Task<void> ChangePasswordScreen::submit() {
  const AppLocalizations& t = *texts_;
  const std::string current = current_->text();
  const std::string next = next_->text();
  const ChangePasswordErrors errors = validateChangePassword(t, current, next, confirmation_->text());
  // All three are set on every attempt, so a field that is now valid loses the message of an
  // earlier one.
  currentField_->setError(errors.current);
  nextField_->setError(errors.next);
  confirmationField_->setError(errors.confirmation);
  if (errors.any()) co_return;
  engine::Task<void> request = auth_->changePassword(current, next);
  const engine::JobOutcome<void> outcome =
      co_await whileBusy(std::move(request), "Failed to change password", kLogger);
  // A failure keeps the page open, and nothing here clears the typed text, so the user can correct
  // it and submit again.
  if (outcome.failed()) co_return;
  widgets::AppNotificationOverlay::show(*this, t.settingsChangepasswordscreenPasswordChangedSuccessfully(),
                                        false, true);
  // Comes last, since the notice above still needs this page's widget.
  leave();
}

}  // namespace velmora::security
