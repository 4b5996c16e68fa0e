/*
 * Builds the new-address form, the code form and the gate that shows a form or the unavailable
 * page. Both forms submit along the same path: check the input locally, show what is wrong on the
 * field, send the request through whileBusy() and go on only if the outcome has not failed. The
 * address passes from the first form to the second as the extra of the pushed route, where it only
 * fills the introduction. The gate holds one child at a time and swaps it when the availability
 * answer changes.
 */
#include "clientcore/features/security/email_change_screens.h"

#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/i18n/text_direction.h"
#include "clientcore/core/navigation/route_extra.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/features/security/state/security_form_rules.h"
#include "clientcore/features/security/widgets/security_parts.h"
#include "engine/async/spawn.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::security {

// A fixed page: it watches no state and sends no request, so the gate can create and destroy it at
// will.
EmailChangeUnavailableScreen::EmailChangeUnavailableScreen(const AppLocalizations& texts,
                                                           RouteContext context)
    : SecurityPage(texts, std::move(context), texts.settingsRowChangeEmail(), "security.email-unavailable") {
  column().pack_start(*parts::body(texts.authEmailChangeUnavailable()), Gtk::PACK_SHRINK);
  show_all();
}

// texts is copied into the base rather than moved, because texts-> is used in the same argument
// list and C++ does not fix the order in which arguments are evaluated.
ChangeEmailScreen::ChangeEmailScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                                     engine::ProviderContainer& container)
    : SecurityFormPage(texts, context, container, texts->settingsRowChangeEmail(), "security.change-email",
                       "change email") {
  const AppLocalizations& t = *texts_;
  column().set_spacing(16);
  column().pack_start(*parts::body(t.settingsChangeemailscreenEnterYourNewEmailAddressAndC(), true),
                      Gtk::PACK_SHRINK);
  addressField_ = Gtk::make_managed<widgets::AppTextField>(
      texts_, widgets::AppTextFieldOptions{.label = t.settingsChangeemailscreenNewEmail(),
                                           .controller = address_,
                                           .keyboardType = widgets::KeyboardType::emailAddress,
                                           .inputAction = widgets::InputAction::next,
                                           .autofillHints = {"email"},
                                           .autofocus = true,
                                           .autocorrect = false});
  widgets::setAutomationId(addressField_->editable(), "security.change-email.address");
  // Enter in this field starts the same submission as the button. The address field has no
  // onSubmitted handler; its input action is next.
  passwordField_ = Gtk::make_managed<widgets::AppTextField>(
      texts_, widgets::AppTextFieldOptions{.label = t.profileEditprofilesheetCurrentPassword(),
                                           .controller = password_,
                                           .keyboardType = widgets::KeyboardType::visiblePassword,
                                           .inputAction = widgets::InputAction::done,
                                           .autofillHints = {"password"},
                                           .password = true,
                                           .onSubmitted = [this](const std::string&) { startSubmit(); }});
  widgets::setAutomationId(passwordField_->editable(), "security.change-email.password");
  column().pack_start(*addressField_, Gtk::PACK_SHRINK);
  column().pack_start(*passwordField_, Gtk::PACK_SHRINK);
  addSubmitButton(t.changeEmailSendCodeButton(), "security.change-email.submit");
  // Both fields lock while the request runs, so what is on screen stays what was sent.
  for (widgets::AppTextField* field : {addressField_, passwordField_}) disableWhileBusy(*field);
  // Each controller is paired with its own field, so typing a new address leaves a password error
  // standing.
  clearErrorOnChange(*address_, *addressField_);
  clearErrorOnChange(*password_, *passwordField_);
  show_all();
}

engine::Task<void> ChangeEmailScreen::submit() {
  const AppLocalizations& t = *texts_;
  // Only the address is trimmed. Spaces can be part of a password, so that one is sent exactly as
  // typed.
  const std::string address = utils::trimmedCopy(address_->text());
  const std::string password = password_->text();
  const ChangeEmailErrors errors = validateChangeEmail(t, address, password);
  // Both results are set before the early return, so two wrong fields show their errors together
  // after one attempt.
  addressField_->setError(errors.address);
  passwordField_->setError(errors.password);
  if (errors.any()) co_return;
  engine::Task<void> request = auth_->changeEmail(address, password);
  const engine::JobOutcome<void> outcome =
      co_await whileBusy(std::move(request), "Failed to change email", "ChangeEmail");
  // After a failure the page stays as it is: no notice of a sent code and no move to the code
  // page.
  if (outcome.failed()) co_return;
  widgets::AppNotificationOverlay::show(*this, t.settingsChangeemailscreenVerificationCodeSentToYourNe(),
                                        false, true);
  // The trimmed address goes along as a std::string, the type ConfirmEmailChangeScreen asks for
  // when it reads the extra; another type would not be found there. The form stays underneath,
  // since the route is pushed.
  routeContext().router().push(routes::settingsConfirmEmailChange, address);
}

// context is copied into the base, not moved, because the body still reads the route state from
// it.
ConfirmEmailChangeScreen::ConfirmEmailChangeScreen(std::shared_ptr<const AppLocalizations> texts,
                                                   RouteContext context, engine::ProviderContainer& container)
    : SecurityFormPage(texts, context, container, texts->settingsConfirmemailchangescreenConfirmEmailChange(),
                       "security.confirm-email", "confirm email") {
  const AppLocalizations& t = *texts_;
  column().set_spacing(16);
  // The address is optional here. Without a route state, without a string in the extra or with an
  // empty one, the introduction falls back to a general text, and submit() works the same because
  // it never uses the address.
  std::optional<std::string> address;
  if (context.routeState()) address = routeExtraOf<std::string>(context.routeState()->extra);
  // The address is isolated as left-to-right text so that it keeps its order inside a
  // right-to-left sentence.
  const std::string intro = address && !address->empty()
                                ? t.confirmEmailCodeSentTo(i18n::isolateLeftToRight(*address))
                                : t.settingsConfirmemailchangescreenEnterTheVerificationCodeSent();
  Gtk::Label* introView = parts::body(intro, true);
  widgets::setAutomationId(*introView, "security.confirm-email.intro");
  column().pack_start(*introView, Gtk::PACK_SHRINK);
  // The formatters keep the input to at most six digits: typing 12a3 leaves 123. They cannot
  // demand all six, so submit() still checks the length.
  codeField_ = Gtk::make_managed<widgets::AppTextField>(
      texts_, widgets::AppTextFieldOptions{
                  .label = t.settingsConfirmemailchangescreenVerificationCode(),
                  .controller = code_,
                  .helper = t.confirmEmailResendHelper(),
                  .keyboardType = widgets::KeyboardType::number,
                  .inputAction = widgets::InputAction::done,
                  .autofillHints = {"oneTimeCode"},
                  .autofocus = true,
                  .inputFormatters = {widgets::digitsOnlyFormatter(), widgets::lengthLimitFormatter(6)},
                  .onSubmitted = [this](const std::string&) { startSubmit(); },
                  .autocorrect = false,
                  .suggestions = false});
  widgets::setAutomationId(codeField_->editable(), "security.confirm-email.code");
  column().pack_start(*codeField_, Gtk::PACK_SHRINK);
  addSubmitButton(t.settingsRowChangeEmail(), "security.confirm-email.submit");
  disableWhileBusy(*codeField_);
  clearErrorOnChange(*code_, *codeField_);
  show_all();
}

engine::Task<void> ConfirmEmailChangeScreen::submit() {
  const AppLocalizations& t = *texts_;
  const std::string code = utils::trimmedCopy(code_->text());
  // Stops a short code such as 123 before any request is made. The message is set on the field and
  // goes when the code is next edited.
  if (!isSixCharacterCode(code)) {
    codeField_->setError(t.confirmEmailCodeRequired());
    co_return;
  }
  engine::Task<bool> request = auth_->confirmEmailChange(code);
  const engine::JobOutcome<bool> outcome =
      co_await whileBusy(std::move(request), "Failed to confirm email change", "ConfirmEmailChange");
  if (outcome.failed()) co_return;
  // Read only after a failure has been ruled out. True means the session has to end, so the
  // sign-out decides where the user lands; false keeps the session and returns to the settings.
  const bool signInAgain = outcome.value();
  widgets::AppNotificationOverlay::show(*this, t.settingsConfirmemailchangescreenEmailChangedSuccessfully(),
                                        false, true);
  if (signInAgain) {
    // Not owned by this page: the sign-out takes the user to the sign-in screen and this page with it.
    engine::spawn(auth_->forceLogout("email_changed"), "email change sign-out");
  } else {
    routeContext().router().go(routes::settings);
  }
}

EmailChangeGate::EmailChangeGate(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                                 engine::ProviderContainer& container,
                                 std::function<Gtk::Widget*()> buildForm)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      texts_(std::move(texts)),
      context_(std::move(context)),
      ref_(container),
      buildForm_(std::move(buildForm)) {
  // Fills the box before the provider is watched, so there is a page to see whatever the first
  // answer is and however late it comes.
  showAvailable(false);
  engine::watchWidget(ref_, emailChangeAvailableProvider, GTK_WIDGET(gobj()),
                      [this](const engine::AsyncValue<bool>& value) {
                        // Loading has no value, and a false value is a no. The error is tested on
                        // its own, so even a true value held beside an error does not show the
                        // form.
                        const bool* available = value.valueOrNull();
                        showAvailable(!value.hasError() && available && *available);
                      });
  // Shows the box alone; showAvailable() shows the page inside it.
  show();
}

// Swaps the page when the answer changes. Starting from unset, the answers false, true, true build
// two pages: the unavailable one, then the form. The last true returns at once, which matters
// because a rebuild would throw away what the user has typed.
void EmailChangeGate::showAvailable(bool available) {
  if (shown_ == available) return;
  shown_ = available;
  // Destroying the old page also takes it out of the box, so the new one is its only child. On the
  // first call there is none to destroy.
  if (page_) gtk_widget_destroy(page_->gobj());
  // buildForm_ must return a widget, since the result is dereferenced straight away. It runs anew
  // each time the answer turns to yes, so the form starts empty again.
  page_ = available ? buildForm_() : Gtk::make_managed<EmailChangeUnavailableScreen>(*texts_, context_);
  pack_start(*page_, Gtk::PACK_EXPAND_WIDGET);
  page_->show();
}

}  // namespace velmora::security
