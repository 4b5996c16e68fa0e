#include "clientcore/features/auth/login_screen.h"

#include <glibmm/main.h>

#include <chrono>
#include <utility>
#include <variant>

#include "clientcore/core/auth/finish_sign_in_checks.h"
#include "clientcore/core/auth/login_reason.h"
#include "clientcore/core/auth/session_events.h"
#include "clientcore/core/i18n/number_format_helpers.h"
#include "clientcore/core/navigation/route_extra.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/autofill_field.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/provider_glyph.h"
#include "clientcore/features/auth/records/signed_out_cause.h"
#include "clientcore/features/auth/widgets/auth_layouts.h"
#include "clientcore/features/auth/widgets/auth_link_button.h"
#include "engine/async/frame_scheduler.h"

namespace velmora::auth {

LoginScreen::LoginScreen(engine::Router& router, AuthScreenContext context, const std::any& extra)
    : AccountFormScreen(router, std::move(context),
                        {.idPrefix = "auth.login", .component = "Login", .providerTask = "provider sign in"}),
      lockout_([this](std::int64_t) { refresh(); }) {
  link_ = routeExtraOf<OAuthLinkRequest>(extra);
  recentSignIn_ = routeExtraOf<LoginReason>(extra) == LoginReason::recentAuthentication;
  std::string initial = link_ ? link_->email() : routeExtraOf<std::string>(extra).value_or("");
  initial = utils::trimmedCopy(initial);
  if (!initial.empty()) email_->setText(initial);
  build();
  emailChanges_ = email_->changes().listen([this](const std::string&) { refresh(); });
  passwordChanges_ = password_->changes().listen([this](const std::string&) { refresh(); });
  refresh();
  show_all();
  // A session ended before this screen came (the start-up screen sends the user on), or while it is shown.
  const std::shared_ptr<SessionEvents> events = context_.container.read(sessionEventsProvider);
  showSignedOut(events->takeSignedOut());
  signedOut_ = events->listen([this, channel = events.get()](const SessionEvent& event) {
    if (std::holds_alternative<SessionSignedOut>(event)) showSignedOut(channel->takeSignedOut());
  });

  // A person back on the sign-in screen has left any half-done verification behind: a restart must not
  // return to it. Unless a step of the sign-in waits: then the screen goes to it.
  engine::AliveToken::Weak alive = alive_.weak();
  engine::addPostFrameCallback([this, alive] {
    if (!alive) return;
    if (!goToWaitingStep()) steps().auth().clearPendingVerification();
  });
  // The navigation replaces this screen: it happens after the notification.
  waitingSteps_ = context_.container.listen(
      signInStepsProvider,
      [this, alive](const std::optional<SignInStepsState>&, const SignInStepsState& now) {
        if (!now.waiting) return;
        Glib::signal_idle().connect_once([this, alive] {
          if (alive) goToWaitingStep();
        });
      });
}

bool LoginScreen::goToWaitingStep() {
  std::optional<WaitingSignInStep> step = steps().takeWaiting();
  if (!step) return false;
  if (step->push) {
    router_.push(step->location, std::move(step->extra));
  } else {
    router_.go(step->location, std::move(step->extra));
  }
  return true;
}

void LoginScreen::build() {
  widgets::setAutomationId(*this, "auth.login");
  Gtk::Box* form = formWithLogo();

  const bool confirming = link_ || recentSignIn_;
  form->pack_start(*Gtk::make_managed<AuthHeading>(
                       confirming ? texts_.authDeviceChallengeTitle() : texts_.authLoginWelcome(), true),
                   Gtk::PACK_SHRINK);
  if (link_) {
    form->pack_start(*Gtk::make_managed<AuthBody>(texts_.authProviderLinkPrompt(
                         link_->email(), oauthProviderLabel(link_->provider()))),
                     Gtk::PACK_SHRINK);
    cancel_ = textButton(texts_.commonCancel(), "auth.login.cancel_link", [this] { cancelLink(); });
    cancel_->set_halign(Gtk::ALIGN_START);
    form->pack_start(*cancel_, Gtk::PACK_SHRINK);
  } else if (recentSignIn_) {
    form->pack_start(*Gtk::make_managed<AuthBody>(texts_.authRecentSignIn()), Gtk::PACK_SHRINK);
  }

  // Why the session ended, when it was ended here rather than by the user.
  noticeSlot_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  noticeSlot_->set_no_show_all(true);
  form->pack_start(*noticeSlot_, Gtk::PACK_SHRINK);

  fields_ = Gtk::make_managed<widgets::NativeLoginFields>(
      context_.texts, widgets::NativeLoginFieldsOptions{.email = email_,
                                                        .password = password_,
                                                        .onSubmit = [this] { submit(); },
                                                        .emailLabel = texts_.commonEmail(),
                                                        .passwordLabel = texts_.commonPassword()});
  // The forgotten-password link sits right under the password field it belongs to.
  auto* credentials = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  credentials->pack_start(*fields_, Gtk::PACK_SHRINK);
  form->pack_start(*credentials, Gtk::PACK_SHRINK);
  // Enter in the e-mail field goes on to the password, whatever else the window holds between them.
  if (Gtk::Entry* email = fields_->emailField().field().entry()) {
    email->signal_activate().connect([this] { fields_->passwordField().field().editable().grab_focus(); });
  }

  Gtk::Button* forgot = textButton(texts_.authLoginForgotPassword(), "auth.login.forgot_password", [this] {
    router_.push(routes::forgotPassword, utils::trimmedCopy(email_->text()));
  });
  forgot->set_halign(Gtk::ALIGN_END);
  credentials->pack_start(*forgot, Gtk::PACK_SHRINK);

  addSubmitButton(*form, texts_.authLoginSignIn(), [this] { submit(); });
  // Digits of the countdown keep their width, so the button does not jitter once a second.
  submit_->tabularFigures();

  addProviderButtons(*form);

  // The sign-up link and the legal links close the form as one footer.
  auto* footer = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  if (!link_) {
    auto* signUp =
        Gtk::make_managed<AuthLinkButton>(texts_.authLoginNoAccountPrompt(), texts_.authLoginSignUpLink());
    widgets::setAutomationId(*signUp, "auth.login.signup");
    signUp->signal_clicked().connect([this] { router_.push(routes::signup); });
    footer->pack_start(*signUp, Gtk::PACK_SHRINK);
  }
  addLegalLinks(*footer);
  form->pack_start(*footer, Gtk::PACK_SHRINK);

  placeForm(*form);
}

void LoginScreen::showSignedOut(const std::optional<SessionSignedOut>& signedOut) {
  if (!signedOut) return;
  const std::optional<SignedOutCause> cause = signedOutCauseOf(signedOut->reason);
  if (!cause) return;
  // The same person signs in again, so the address of the ended session is filled in; not after a change of
  // address, whose sign-in takes the new one.
  if (*cause != SignedOutCause::emailChanged && email_->text().empty() && !signedOut->email.empty()) {
    email_->setText(signedOut->email);
  }
  // The service refusing to renew the session is a sign-in that could not be verified; every other cause is
  // a session ended elsewhere (revoked, outdated by a change of password or e-mail).
  const std::string text = *cause == SignedOutCause::refreshRefused ? texts_.authErrorInvalidToken()
                                                                    : texts_.authErrorTokenRevoked();
  widgets::clear(*noticeSlot_);
  notice_ = Gtk::make_managed<AuthNotice>(text);
  noticeSlot_->pack_start(*notice_, Gtk::PACK_SHRINK);
  notice_->show_all();
  noticeSlot_->show();
}

Gtk::Widget* LoginScreen::initialFocus() {
  // The first field that still needs typing: the password once the e-mail is filled in.
  auto& target = email_->text().empty() ? fields_->emailField() : fields_->passwordField();
  return &target.field().editable();
}

bool LoginScreen::canSubmit() const {
  return idle() && !lockout_.locked() && !utils::trimmedCopy(email_->text()).empty() &&
         !password_->text().empty();
}

void LoginScreen::refresh() {
  refreshButtons(canSubmit());
  if (lockout_.locked()) {
    submit_->setLabelText(
        texts_.authLoginLockoutCountdown(i18n::formatTimer(std::chrono::seconds(lockout_.secondsLeft()))));
  } else {
    submit_->setLabelText(texts_.authLoginSignIn());
  }
  if (cancel_) cancel_->set_sensitive(idle());
}

void LoginScreen::submit() {
  if (!canSubmit()) return;
  startSubmit(runSignIn(utils::trimmedCopy(email_->text()), password_->text()), "sign in");
}

engine::Task<void> LoginScreen::runSignIn(std::string email, std::string password) {
  engine::AliveToken::Weak alive = alive_.weak();
  co_await steps().signInWithPassword(asker(&lockout_), std::move(email), std::move(password), link_);
  // The answers that stay on this screen (a lockout) give the buttons back; a failure does so on its own.
  if (alive) submitEnded(nullptr);
}

void LoginScreen::cancelLink() {
  if (!idle() || !link_) return;
  (void)link_->takeToken();
  router_.go(routes::login);
}

}  // namespace velmora::auth
