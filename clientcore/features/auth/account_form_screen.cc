/*
 * Builds the widgets that account forms share and runs the browser sign-in behind the provider
 * buttons. A press goes through startProvider, which records the provider in oauthProvider_ and
 * starts runProvider as a task; when the sign-in settles, the field is emptied again. idle reads
 * this field together with submitting_, which is how a running request keeps a provider sign-in
 * from starting. The provider buttons are chosen from link_ when they are built, so link_ has to
 * be set before addProviderButtons is called.
 */
#include "clientcore/features/auth/account_form_screen.h"

#include <memory>
#include <utility>

#include "clientcore/core/adaptive/window_size_class.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/views/legal_links_footer.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/provider_glyph.h"
#include "clientcore/core/widgets/velmora_logo.h"
#include "clientcore/features/auth/widgets/auth_layouts.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"

namespace velmora::auth {
namespace {

constexpr int kLogoWidth = 64;
constexpr int kProviderIconSize = 20;

// The form's logo, shown where the form is the page; beside the hero panel, which carries the brand at its
// own size right next to the card, the card leaves it out so that the whole form fits the window's height.
class FormLogo : public Gtk::Box {
 public:
  FormLogo() {
    auto* logo = Gtk::make_managed<widgets::VelmoraLogo>(kLogoWidth);
    logo->set_halign(Gtk::ALIGN_CENTER);
    pack_start(*logo, Gtk::PACK_SHRINK);
    // A show_all stops at a widget with no-show-all set and does not reach its children, so the
    // logo is shown by hand.
    logo->show();
    // Its own watcher decides whether it shows, not a show_all of the screen.
    set_no_show_all(true);
    watcher_ = std::make_unique<adaptive::SizeClassWatcher>(
        *this, [this](adaptive::WindowSizeClass sizeClass) { set_visible(!isAuthSplit(sizeClass)); });
    // Sets the state for the size class at construction; the watcher's callback handles later
    // changes.
    set_visible(!isAuthSplit(watcher_->current()));
  }

 private:
  std::unique_ptr<adaptive::SizeClassWatcher> watcher_;
};

}  // namespace

AccountFormScreen::AccountFormScreen(engine::Router& router, AuthScreenContext context,
                                     AccountFormNames names)
    : SubmitFormScreen(router, std::move(context)), names_(std::move(names)) {}

Gtk::Box* AccountFormScreen::formWithLogo() {
  Gtk::Box* form = formColumn();
  form->pack_start(*Gtk::make_managed<FormLogo>(), Gtk::PACK_SHRINK);
  return form;
}

void AccountFormScreen::addSubmitButton(Gtk::Box& form, const std::string& label,
                                        std::function<void()> onPressed) {
  // The base method is named in full because this three-argument version hides it. An idPrefix of
  // auth.login gives the id auth.login.submit.
  SubmitFormScreen::addSubmitButton(form, label, names_.idPrefix + ".submit", std::move(onPressed));
}

AuthButton* AccountFormScreen::providerButton(Gtk::Box& providers, const std::string& provider) {
  // Any value other than google gets the Apple caption and icon, so a third provider would need
  // its own branch here.
  const bool google = provider == "google";
  auto* button = Gtk::make_managed<AuthButton>(
      google ? texts_.commonContinueWithGoogle() : texts_.commonContinueWithApple(),
      theme::css::kOutlinedButton, kProviderIconSize,
      widgets::appProviderIcon(google ? widgets::AppProvider::google : widgets::AppProvider::apple,
                               kProviderIconSize));
  widgets::setAutomationId(*button, names_.idPrefix + "." + provider);
  // The closure copies provider, since the reference points to a temporary string made in
  // addProviderButtons.
  button->signal_clicked().connect([this, provider] { startProvider(provider); });
  providers.pack_start(*button, Gtk::PACK_SHRINK);
  return button;
}

void AccountFormScreen::addProviderButtons(Gtk::Box& form) {
  form.pack_start(*Gtk::make_managed<AuthOrDivider>(texts_), Gtk::PACK_SHRINK);
  auto* providers = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  providers->set_spacing(12);
  // With a Google link waiting, the Apple button alone is made and google_ stays null, which
  // refreshButtons has to allow for. Without a link both are made.
  if (!link_ || link_->provider() != "google") google_ = providerButton(*providers, "google");
  if (!link_ || link_->provider() != "apple") apple_ = providerButton(*providers, "apple");
  form.pack_start(*providers, Gtk::PACK_SHRINK);
}

void AccountFormScreen::addLegalLinks(Gtk::Box& form) {
  auto* legal = Gtk::make_managed<widgets::LegalLinksFooter>(engine::Ref(context_.container), context_.texts,
                                                             widgets::LegalLinksOptions{});
  legal->set_halign(Gtk::ALIGN_CENTER);
  form.pack_start(*legal, Gtk::PACK_SHRINK);
}

void AccountFormScreen::refreshButtons(bool canSubmit) {
  refreshSubmit(canSubmit);
  for (AuthButton* button : {google_, apple_}) {
    if (button) button->set_sensitive(idle());
  }
  // While Google runs, both buttons are insensitive and Google's alone is busy. An empty
  // oauthProvider_ equals neither name, so both busy marks go away.
  if (google_) google_->setBusy(oauthProvider_ == "google");
  if (apple_) apple_->setBusy(oauthProvider_ == "apple");
}

void AccountFormScreen::startProvider(const std::string& provider) {
  if (!idle()) return;
  // Set before refresh and before the task starts, so that idle is already false for both.
  oauthProvider_ = provider;
  refresh();
  engine::spawn(runProvider(provider), alive_, names_.providerTask);
}

// provider is taken by value because the coroutine can outlive the caller's string.
engine::Task<void> AccountFormScreen::runProvider(std::string provider) {
  engine::AliveToken::Weak alive = alive_.weak();
  engine::Task<void> signIn =
      steps().signInWithProvider(asker(), std::move(provider), link_, names_.component);
  // settle hands back a failure as an outcome instead of throwing, so the reset below follows a
  // failure as well as a success.
  const engine::JobOutcome<void> outcome = co_await engine::settle(std::move(signIn));
  // The screen may have been destroyed during the wait. The weak token lives in the coroutine
  // frame and can be checked without the screen; no member may be touched before this check.
  if (!alive) co_return;
  if (outcome.failed()) showFailure(outcome.error());
  oauthProvider_.reset();
  refresh();
}

}  // namespace velmora::auth
