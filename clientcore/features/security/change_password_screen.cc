#include "clientcore/features/security/change_password_screen.h"

#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/auth/password_validation.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/api_error_notifications.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/core/widgets/password_requirements.h"
#include "clientcore/features/security/state/security_form_rules.h"
#include "clientcore/features/security/widgets/security_parts.h"
#include "engine/async/errors.h"
#include "engine/async/spawn.h"

namespace velmora {

namespace {

constexpr std::string_view kLogger = "ChangePassword";

}  // namespace

ChangePasswordScreen::ChangePasswordScreen(std::shared_ptr<const AppLocalizations> texts,
                                           RouteContext context, engine::ProviderContainer& container)
    : SecurityPage(*texts, context, texts->settingsRowChangePassword(), "security.change-password"),
      texts_(std::move(texts)),
      auth_(container.read(authServiceProvider)) {
  const AppLocalizations& t = *texts_;
  column().set_spacing(16);
  auto field = [this](const std::string& label, std::shared_ptr<widgets::TextController> controller,
                      std::vector<std::string> autofill, widgets::InputAction action, const std::string& id) {
    widgets::AppTextFieldOptions options{.label = label,
                                         .controller = std::move(controller),
                                         .keyboardType = widgets::KeyboardType::visiblePassword,
                                         .inputAction = action,
                                         .autofillHints = std::move(autofill),
                                         .password = true};
    if (action == widgets::InputAction::done)
      options.onSubmitted = [this](const std::string&) {
        engine::spawn(submit(), alive_, "change password");
      };
    auto* view = Gtk::make_managed<widgets::AppTextField>(texts_, std::move(options));
    widgets::setAutomationId(view->editable(), id);
    column().pack_start(*view, Gtk::PACK_SHRINK);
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
  column().pack_start(*security_parts::body(t.changePasswordSignOutNotice(), true), Gtk::PACK_SHRINK);
  submit_ = Gtk::make_managed<security_parts::BusyButton>(
      t.settingsRowChangePassword(), security_parts::ButtonKind::filled, "security.change-password.submit");
  submit_->set_halign(Gtk::ALIGN_END);
  submit_->signal_clicked().connect([this] { engine::spawn(submit(), alive_, "change password"); });
  column().pack_start(*submit_, Gtk::PACK_SHRINK);

  // Typing clears the error of that field only.
  auto clearing = [](widgets::AppTextField* view) {
    return [view](const std::string&) { view->setError(std::nullopt); };
  };
  changes_.push_back(current_->changes().listen(clearing(currentField_)));
  changes_.push_back(confirmation_->changes().listen(clearing(confirmationField_)));
  changes_.push_back(next_->changes().listen([this](const std::string& text) {
    nextField_->setError(std::nullopt);
    checklist_->show(PasswordValidation::validate(text));
    checklist_->set_visible(!text.empty());
  }));
  show_all();
  checklist_->set_visible(false);
}

void ChangePasswordScreen::setBusy(bool busy) {
  busy_ = busy;
  submit_->setBusy(busy);
  for (widgets::AppTextField* view : {currentField_, nextField_, confirmationField_}) view->setEnabled(!busy);
}

engine::Task<void> ChangePasswordScreen::submit() {
  if (busy_) co_return;
  const AppLocalizations& t = *texts_;
  const std::string current = current_->text();
  const std::string next = next_->text();
  const ChangePasswordErrors errors = validateChangePassword(t, current, next, confirmation_->text());
  currentField_->setError(errors.current);
  nextField_->setError(errors.next);
  confirmationField_->setError(errors.confirmation);
  if (errors.any()) co_return;
  setBusy(true);
  std::exception_ptr failure;
  try {
    co_await auth_->changePassword(current, next);
  } catch (const engine::CancelledError&) {
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  setBusy(false);
  if (failure) {
    devWarn("Failed to change password", kLogger, nullptr, engine::describeException(failure));
    widgets::showApiErrorNotification(*this, t, failure);
    co_return;
  }
  widgets::AppNotificationOverlay::show(*this, t.settingsChangepasswordscreenPasswordChangedSuccessfully(),
                                        false, true);
  leave();
}

}  // namespace velmora
