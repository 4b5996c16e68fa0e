/*
 * Builds the sign-up form and creates the password account. The three text controllers feed
 * refresh(), which enables the buttons by canSubmit(); the password listener also keeps
 * validation_ up to date, and canSubmit() relies on that stored result instead of checking the
 * password again. submit() repeats the same test before it starts runSignUp(), which stores the
 * pending e-mail and opens the code screen. The provider buttons come from the base class.
 */
#include "clientcore/features/auth/signup_screen.h"

#include <utility>

#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/core/views/password_requirements.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/autofill_field.h"
#include "clientcore/features/auth/widgets/auth_link_button.h"

namespace velmora::auth {

SignupScreen::SignupScreen(engine::Router& router, AuthScreenContext context)
    : AccountFormScreen(
          router, std::move(context),
          {.idPrefix = "auth.signup", .component = "Signup", .providerTask = "provider sign up"}) {
  // Must come before the listeners and refresh(): the password listener uses requirements_, which
  // is null until build() has made it.
  build();
  nameChanges_ = nameText_->changes().listen([this](const std::string&) { refresh(); });
  emailChanges_ = emailText_->changes().listen([this](const std::string&) { refresh(); });
  passwordChanges_ = passwordText_->changes().listen([this](const std::string& password) {
    // Stored first, because refresh() reaches canSubmit(), which reads validation_. In the other
    // order the button would lag one keystroke behind.
    validation_ = PasswordValidation::validate(password);
    requirements_->show(validation_);
    refresh();
  });
  refresh();
  show_all();
}

void SignupScreen::build() {
  widgets::setAutomationId(*this, "auth.signup");
  Gtk::Box* form = formWithLogo();
  // The longest of the sign-in forms, three fields and the password's checklist: a little closer than the
  // others, so that beside the hero panel the whole card fits an 800-px window.
  form->set_spacing(12);
  form->pack_start(*Gtk::make_managed<AuthHeading>(texts_.authSignupTitle(), true), Gtk::PACK_SHRINK);

  name_ = Gtk::make_managed<widgets::AppTextField>(
      context_.texts, widgets::AppTextFieldOptions{.label = texts_.commonFullName(),
                                                   .controller = nameText_,
                                                   .keyboardType = widgets::KeyboardType::name,
                                                   .inputAction = widgets::InputAction::next,
                                                   .capitalization = widgets::Capitalization::words,
                                                   .autofillHints = {"name"},
                                                   .prefixIcon = widgets::Glyph::user});
  widgets::setAutomationId(name_->editable(), "auth.signup.name");
  form->pack_start(*name_, Gtk::PACK_SHRINK);

  email_ = Gtk::make_managed<widgets::AutofillField>(
      context_.texts, widgets::AutofillFieldOptions{.controller = emailText_,
                                                    .contentType = widgets::NativeTextContentType::username,
                                                    .label = texts_.commonEmail(),
                                                    .prefixIcon = widgets::Glyph::envelopeSimple,
                                                    .inputAction = widgets::InputAction::next,
                                                    .semanticsIdentifier = "auth.signup.email"});
  form->pack_start(*email_, Gtk::PACK_SHRINK);

  password_ = Gtk::make_managed<widgets::AutofillField>(
      context_.texts,
      widgets::AutofillFieldOptions{.controller = passwordText_,
                                    .contentType = widgets::NativeTextContentType::newPassword,
                                    .label = texts_.commonPassword(),
                                    .prefixIcon = widgets::Glyph::lock,
                                    .secure = true,
                                    .onSubmitted = [this] { submit(); },
                                    .semanticsIdentifier = "auth.signup.password"});
  // The checklist sits close under the password it checks.
  auto* newPassword = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  newPassword->pack_start(*password_, Gtk::PACK_SHRINK);
  // validation_ starts as the result for an empty password, so the checklist is correct before the
  // first keystroke.
  requirements_ = Gtk::make_managed<widgets::PasswordRequirements>(texts_, validation_);
  newPassword->pack_start(*requirements_, Gtk::PACK_SHRINK);
  form->pack_start(*newPassword, Gtk::PACK_SHRINK);

  addSubmitButton(*form, texts_.authSignupSubmit(), [this] { submit(); });
  addProviderButtons(*form);

  auto* signIn =
      Gtk::make_managed<AuthLinkButton>(texts_.authSignupHaveAccountPrompt(), texts_.authSignupSignInLink());
  widgets::setAutomationId(*signIn, "auth.signup.signin");
  // The link and the back button share leave(), so both also cancel a step that is still running.
  signIn->signal_clicked().connect([this] { leave(); });
  // The sign-in link and the legal links close the form as one footer.
  auto* footer = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  footer->pack_start(*signIn, Gtk::PACK_SHRINK);
  addLegalLinks(*footer);
  form->pack_start(*footer, Gtk::PACK_SHRINK);
  placeForm(
      *form, [this] { leave(); }, "auth.signup.back");
}

bool SignupScreen::canSubmit() const {
  // A name or e-mail of spaces alone counts as missing, since the text is trimmed before the test.
  // The password is judged untrimmed, the same way it is sent.
  return idle() && !utils::trimmedCopy(nameText_->text()).empty() &&
         !utils::trimmedCopy(emailText_->text()).empty() && validation_.acceptable();
}

void SignupScreen::refresh() { refreshButtons(canSubmit()); }

void SignupScreen::leave() {
  // A Google or Apple sign-in on its way is given up with the screen.
  steps().cancel(this);
  router_.popOrGo(routes::login);
}

void SignupScreen::submit() {
  if (!canSubmit()) return;
  // Name and e-mail are sent trimmed, so " Ann " goes out as "Ann". The password goes as typed,
  // because spaces may be a deliberate part of it. The coroutine takes its arguments by value, so
  // later edits in the fields do not change a request on its way.
  startSubmit(runSignUp(utils::trimmedCopy(nameText_->text()), utils::trimmedCopy(emailText_->text()),
                        passwordText_->text()),
              "sign up", {.message = "Failed to sign up", .component = "Signup"});
}

engine::Task<void> SignupScreen::runSignUp(std::string name, std::string email, std::string password) {
  engine::AliveToken::Weak alive = alive_.weak();
  // Read before the await, while the screen that gives access to steps() is certain to exist.
  const std::string country = steps().deviceCountry();
  // The e-mail is passed without a move because it is needed again below; password and name are
  // not, so they are given away.
  co_await steps().auth().signUp(email, std::move(password), std::move(name), country);
  // If the screen went during the request, the account may exist, but no pending verification is
  // stored here and no route is opened.
  if (!alive) co_return;
  // Stored before the route changes, so the record already exists when the code screen opens.
  steps().auth().savePendingVerification(email);
  router_.go(routes::verify, email);
}

}  // namespace velmora::auth
