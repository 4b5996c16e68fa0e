#include "clientcore/features/auth/login_screen.h"

#include <chrono>
#include <utility>

#include "clientcore/core/auth/finish_sign_in_checks.h"
#include "clientcore/core/auth/login_reason.h"
#include "clientcore/core/i18n/number_format_helpers.h"
#include "clientcore/core/navigation/route_extra.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/auth_layouts.h"
#include "clientcore/core/widgets/autofill_field.h"
#include "clientcore/core/widgets/legal_links_footer.h"
#include "clientcore/core/widgets/provider_glyph.h"
#include "clientcore/core/widgets/velmora_logo.h"
#include "clientcore/features/auth/widgets/auth_link_button.h"
#include "engine/async/frame_scheduler.h"
#include "engine/async/spawn.h"

namespace velmora {
namespace {

constexpr int kLogoWidth = 64;
constexpr int kProviderIconSize = 20;

}  // namespace

LoginScreen::LoginScreen(engine::Router& router, AuthScreenContext context, const std::any& extra)
    : SignInScreenBase(router, std::move(context)), lockout_([this](std::int64_t) { refresh(); }) {
  link_ = routeExtraOf<OAuthLinkRequest>(extra);
  recentSignIn_ = routeExtraOf<LoginReason>(extra) == LoginReason::recentAuthentication;
  std::string initial = link_ ? link_->email() : routeExtraOf<std::string>(extra).value_or("");
  initial = trimmed(initial);
  if (!initial.empty()) email_->setText(initial);
  build();
  emailChanges_ = email_->changes().listen([this](const std::string&) { refresh(); });
  passwordChanges_ = password_->changes().listen([this](const std::string&) { refresh(); });
  refresh();
  show_all();
  // The form is what the screen is for: the cursor starts in the first field that still needs typing.
  focusOnMap_ = signal_map().connect([this] {
    focusOnMap_.disconnect();
    auto& target = email_->text().empty() ? fields_->emailField() : fields_->passwordField();
    target.field().editable().grab_focus();
  });

  // A person back on the sign-in screen has left any half-done verification behind: a restart must not
  // return to it.
  engine::AliveToken::Weak alive = alive_.weak();
  engine::addPostFrameCallback([this, alive] {
    if (!alive) return;
    steps_.auth().clearPendingVerification();
  });
}

void LoginScreen::build() {
  widgets::setAutomationId(*this, "auth.login");
  auto* form = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  form->set_spacing(16);

  auto* logo = Gtk::make_managed<widgets::VelmoraLogo>(kLogoWidth);
  logo->set_halign(Gtk::ALIGN_CENTER);
  form->pack_start(*logo, Gtk::PACK_SHRINK);

  const bool confirming = link_ || recentSignIn_;
  form->pack_start(*Gtk::make_managed<AuthHeading>(
                       confirming ? texts_.authDeviceChallengeTitle() : texts_.authLoginWelcome(), true),
                   Gtk::PACK_SHRINK);
  if (link_) {
    form->pack_start(*Gtk::make_managed<AuthBody>(texts_.authProviderLinkPrompt(
                         link_->email(), oauthProviderLabel(link_->provider()))),
                     Gtk::PACK_SHRINK);
    cancel_ = Gtk::make_managed<Gtk::Button>(texts_.commonCancel());
    cancel_->get_style_context()->add_class(std::string(theme::css::kTextButton));
    cancel_->set_halign(Gtk::ALIGN_START);
    cancel_->signal_clicked().connect([this] { cancelLink(); });
    widgets::setAutomationId(*cancel_, "auth.login.cancel_link");
    form->pack_start(*cancel_, Gtk::PACK_SHRINK);
  } else if (recentSignIn_) {
    form->pack_start(*Gtk::make_managed<AuthBody>(texts_.authRecentSignIn()), Gtk::PACK_SHRINK);
  }

  fields_ = Gtk::make_managed<widgets::NativeLoginFields>(
      context_.texts, widgets::NativeLoginFieldsOptions{.email = email_,
                                                        .password = password_,
                                                        .onSubmit = [this] { submit(); },
                                                        .emailLabel = texts_.commonEmail(),
                                                        .passwordLabel = texts_.commonPassword()});
  form->pack_start(*fields_, Gtk::PACK_SHRINK);
  // Enter in the e-mail field goes on to the password, whatever else the window holds between them.
  if (Gtk::Entry* email = fields_->emailField().field().entry()) {
    email->signal_activate().connect([this] { fields_->passwordField().field().editable().grab_focus(); });
  }

  auto* forgot = Gtk::make_managed<Gtk::Button>(texts_.authLoginForgotPassword());
  forgot->get_style_context()->add_class(std::string(theme::css::kTextButton));
  forgot->set_halign(Gtk::ALIGN_END);
  widgets::setAutomationId(*forgot, "auth.login.forgot_password");
  forgot->signal_clicked().connect([this] { router_.push("/forgot-password", trimmed(email_->text())); });
  form->pack_start(*forgot, Gtk::PACK_SHRINK);

  submit_ = Gtk::make_managed<AuthButton>(texts_.authLoginSignIn(), theme::css::kFilledButton);
  // Digits of the countdown keep their width, so the button does not jitter once a second.
  submit_->tabularFigures();
  widgets::setAutomationId(*submit_, "auth.login.submit");
  submit_->signal_clicked().connect([this] { submit(); });
  form->pack_start(*submit_, Gtk::PACK_SHRINK);

  form->pack_start(*Gtk::make_managed<AuthOrDivider>(texts_), Gtk::PACK_SHRINK);

  auto* providers = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  providers->set_spacing(12);
  if (!link_ || link_->provider() != "google") {
    google_ = Gtk::make_managed<AuthButton>(
        texts_.commonContinueWithGoogle(), theme::css::kOutlinedButton, kProviderIconSize,
        widgets::appProviderIcon(widgets::AppProvider::google, kProviderIconSize));
    widgets::setAutomationId(*google_, "auth.login.google");
    google_->signal_clicked().connect([this] { startProvider("google"); });
    providers->pack_start(*google_, Gtk::PACK_SHRINK);
  }
  if (!link_ || link_->provider() != "apple") {
    apple_ = Gtk::make_managed<AuthButton>(
        texts_.commonContinueWithApple(), theme::css::kOutlinedButton, kProviderIconSize,
        widgets::appProviderIcon(widgets::AppProvider::apple, kProviderIconSize));
    widgets::setAutomationId(*apple_, "auth.login.apple");
    apple_->signal_clicked().connect([this] { startProvider("apple"); });
    providers->pack_start(*apple_, Gtk::PACK_SHRINK);
  }
  form->pack_start(*providers, Gtk::PACK_SHRINK);

  if (!link_) {
    auto* signUp =
        Gtk::make_managed<AuthLinkButton>(texts_.authLoginNoAccountPrompt(), texts_.authLoginSignUpLink());
    widgets::setAutomationId(*signUp, "auth.login.signup");
    signUp->signal_clicked().connect([this] { router_.push("/signup"); });
    form->pack_start(*signUp, Gtk::PACK_SHRINK);
  }

  auto* legal = Gtk::make_managed<widgets::LegalLinksFooter>(engine::Ref(context_.container), context_.texts,
                                                             widgets::LegalLinksOptions{});
  legal->set_halign(Gtk::ALIGN_CENTER);
  form->pack_start(*legal, Gtk::PACK_SHRINK);

  placeForm(*form);
}

bool LoginScreen::canSubmit() const {
  return !busy_ && !oauthProvider_ && !lockout_.locked() && !trimmed(email_->text()).empty() &&
         !password_->text().empty();
}

void LoginScreen::refresh() {
  submit_->set_sensitive(canSubmit());
  submit_->setBusy(busy_);
  if (lockout_.locked()) {
    submit_->setLabelText(
        texts_.authLoginLockoutCountdown(i18n::formatTimer(std::chrono::seconds(lockout_.secondsLeft()))));
  } else {
    submit_->setLabelText(texts_.authLoginSignIn());
  }
  const bool idle = !busy_ && !oauthProvider_;
  for (AuthButton* button : {google_, apple_}) {
    if (button) button->set_sensitive(idle);
  }
  if (google_) google_->setBusy(oauthProvider_ == "google");
  if (apple_) apple_->setBusy(oauthProvider_ == "apple");
  if (cancel_) cancel_->set_sensitive(idle);
}

void LoginScreen::submit() {
  if (!canSubmit()) return;
  busy_ = true;
  refresh();
  engine::spawn(runSignIn(trimmed(email_->text()), password_->text()), alive_, "sign in");
}

engine::Task<void> LoginScreen::runSignIn(std::string email, std::string password) {
  engine::AliveToken::Weak alive = alive_.weak();
  std::exception_ptr failure;
  try {
    co_await steps_.signInWithPassword(std::move(email), std::move(password), link_, lockout_);
  } catch (const engine::CancelledError&) {
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  if (!alive) co_return;
  if (failure) showFailure(failure);
  busy_ = false;
  refresh();
}

void LoginScreen::startProvider(const std::string& provider) {
  if (busy_ || oauthProvider_) return;
  oauthProvider_ = provider;
  refresh();
  engine::spawn(runProvider(provider), alive_, "provider sign in");
}

engine::Task<void> LoginScreen::runProvider(std::string provider) {
  engine::AliveToken::Weak alive = alive_.weak();
  std::exception_ptr failure;
  try {
    co_await steps_.signInWithProvider(std::move(provider), link_, "Login");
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

void LoginScreen::cancelLink() {
  if (busy_ || oauthProvider_ || !link_) return;
  (void)link_->takeToken();
  router_.go("/login");
}

}  // namespace velmora
