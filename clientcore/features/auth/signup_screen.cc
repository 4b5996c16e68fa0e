#include "clientcore/features/auth/signup_screen.h"

#include <utility>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/autofill_field.h"
#include "clientcore/core/widgets/legal_links_footer.h"
#include "clientcore/core/widgets/password_requirements.h"
#include "clientcore/core/widgets/provider_glyph.h"
#include "clientcore/core/widgets/velmora_logo.h"
#include "clientcore/features/auth/widgets/auth_link_button.h"
#include "engine/async/spawn.h"

namespace velmora {
namespace {

constexpr int kLogoWidth = 64;
constexpr int kProviderIconSize = 20;

}  // namespace

SignupScreen::SignupScreen(engine::Router& router, AuthScreenContext context)
    : SignInScreenBase(router, std::move(context)) {
  build();
  nameChanges_ = nameText_->changes().listen([this](const std::string&) { refresh(); });
  emailChanges_ = emailText_->changes().listen([this](const std::string&) { refresh(); });
  passwordChanges_ = passwordText_->changes().listen([this](const std::string& password) {
    validation_ = PasswordValidation::validate(password);
    requirements_->show(validation_);
    refresh();
  });
  refresh();
  show_all();
}

void SignupScreen::build() {
  widgets::setAutomationId(*this, "auth.signup");
  auto* form = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  form->set_spacing(16);
  auto* logo = Gtk::make_managed<widgets::VelmoraLogo>(kLogoWidth);
  logo->set_halign(Gtk::ALIGN_CENTER);
  form->pack_start(*logo, Gtk::PACK_SHRINK);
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
                                                    .prefixIcon = widgets::Glyph::envelope,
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
  form->pack_start(*password_, Gtk::PACK_SHRINK);

  requirements_ = Gtk::make_managed<widgets::PasswordRequirements>(texts_, validation_);
  form->pack_start(*requirements_, Gtk::PACK_SHRINK);

  submit_ = Gtk::make_managed<AuthButton>(texts_.authSignupSubmit(), theme::css::kFilledButton);
  widgets::setAutomationId(*submit_, "auth.signup.submit");
  submit_->signal_clicked().connect([this] { submit(); });
  form->pack_start(*submit_, Gtk::PACK_SHRINK);

  form->pack_start(*Gtk::make_managed<AuthOrDivider>(texts_), Gtk::PACK_SHRINK);
  auto* providers = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  providers->set_spacing(12);
  google_ = Gtk::make_managed<AuthButton>(
      texts_.commonContinueWithGoogle(), theme::css::kOutlinedButton, kProviderIconSize,
      widgets::appProviderIcon(widgets::AppProvider::google, kProviderIconSize));
  widgets::setAutomationId(*google_, "auth.signup.google");
  google_->signal_clicked().connect([this] { startProvider("google"); });
  providers->pack_start(*google_, Gtk::PACK_SHRINK);
  apple_ = Gtk::make_managed<AuthButton>(
      texts_.commonContinueWithApple(), theme::css::kOutlinedButton, kProviderIconSize,
      widgets::appProviderIcon(widgets::AppProvider::apple, kProviderIconSize));
  widgets::setAutomationId(*apple_, "auth.signup.apple");
  apple_->signal_clicked().connect([this] { startProvider("apple"); });
  providers->pack_start(*apple_, Gtk::PACK_SHRINK);
  form->pack_start(*providers, Gtk::PACK_SHRINK);

  auto* signIn =
      Gtk::make_managed<AuthLinkButton>(texts_.authSignupHaveAccountPrompt(), texts_.authSignupSignInLink());
  widgets::setAutomationId(*signIn, "auth.signup.signin");
  signIn->signal_clicked().connect([this] { leave(); });
  form->pack_start(*signIn, Gtk::PACK_SHRINK);

  auto* legal = Gtk::make_managed<widgets::LegalLinksFooter>(engine::Ref(context_.container), context_.texts,
                                                             widgets::LegalLinksOptions{});
  legal->set_halign(Gtk::ALIGN_CENTER);
  form->pack_start(*legal, Gtk::PACK_SHRINK);
  placeForm(
      *form, [this] { leave(); }, "auth.signup.back");
}

bool SignupScreen::canSubmit() const {
  return !busy_ && !oauthProvider_ && !trimmed(nameText_->text()).empty() &&
         !trimmed(emailText_->text()).empty() && validation_.acceptable();
}

void SignupScreen::refresh() {
  submit_->set_sensitive(canSubmit());
  submit_->setBusy(busy_);
  const bool idle = !busy_ && !oauthProvider_;
  google_->set_sensitive(idle);
  apple_->set_sensitive(idle);
  google_->setBusy(oauthProvider_ == "google");
  apple_->setBusy(oauthProvider_ == "apple");
}

void SignupScreen::leave() { router_.popOrGo("/login"); }

void SignupScreen::submit() {
  if (!canSubmit()) return;
  busy_ = true;
  refresh();
  engine::spawn(runSignUp(trimmed(nameText_->text()), trimmed(emailText_->text()), passwordText_->text()),
                alive_, "sign up");
}

engine::Task<void> SignupScreen::runSignUp(std::string name, std::string email, std::string password) {
  engine::AliveToken::Weak alive = alive_.weak();
  std::exception_ptr failure;
  try {
    const std::string country = steps_.deviceCountry();
    co_await steps_.auth().signUp(email, std::move(password), std::move(name), country);
    if (!alive) co_return;
    steps_.auth().savePendingVerification(email);
    router_.go("/verify", email);
    co_return;
  } catch (const engine::CancelledError&) {
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  if (!alive) co_return;
  logSignInFailure("Failed to sign up", "Signup", failure);
  showFailure(failure);
  busy_ = false;
  refresh();
}

void SignupScreen::startProvider(const std::string& provider) {
  if (busy_ || oauthProvider_) return;
  oauthProvider_ = provider;
  refresh();
  engine::spawn(runProvider(provider), alive_, "provider sign up");
}

engine::Task<void> SignupScreen::runProvider(std::string provider) {
  engine::AliveToken::Weak alive = alive_.weak();
  std::exception_ptr failure;
  try {
    co_await steps_.signInWithProvider(std::move(provider), std::nullopt, "Signup");
  } catch (const engine::CancelledError&) {
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  if (!alive) co_return;
  if (failure) showFailure(failure);
  oauthProvider_.reset();
  refresh();
}

}  // namespace velmora
