/*
 * One page class serves several consents: the constructor picks the texts for its FeatureConsent
 * value and builds the controls once, and from then on updateControls() derives what can be
 * pressed from the check box and submitting_. The filled button starts accept(), which sets
 * submitting_, awaits the write, and either unlocks the page after an error or leaves through
 * close(true). Back, Escape, Alt+Left and "Not now" end in close(false), which does nothing while
 * a write is running.
 */
#include "clientcore/features/onboarding/feature_consent_screens.h"

#include "clientcore/core/constants/legal_urls.h"
#include "clientcore/core/i18n/locale_provider.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/navigation/back_navigation.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/views/legal_links_footer.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_back_button.h"
#include "clientcore/core/widgets/app_page_header.h"
#include "clientcore/core/widgets/column_start_button.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"

namespace velmora::onboarding {

namespace {

constexpr std::string_view kLog = "Consent";

// The id is not shown to the user: it goes into the automation ids, so "job-calling" gives
// "legal.job-calling.accept" for the filled button.
struct ConsentTexts {
  std::string id;
  std::string title;
  std::string intro;
  std::vector<std::string> statements;
  std::string checkbox;
  std::string accept;
};

ConsentTexts textsOf(FeatureConsent consent, const AppLocalizations& t) {
  switch (consent) {
    case FeatureConsent::biometric:
      return {"biometric",
              t.biometricConsentTitle(),
              t.biometricConsentIntro(),
              {t.biometricConsentPoint1(), t.biometricConsentPoint2(), t.biometricConsentPoint3()},
              t.biometricConsentCheckbox(),
              t.biometricConsentAgree()};
    case FeatureConsent::jobCalling:
      return {"job-calling",
              t.jobCallingConsentTitle(),
              t.jobCallingConsentIntro(),
              {t.jobCallingConsentPoint1(), t.jobCallingConsentPoint2(), t.jobCallingConsentPoint3(),
               t.jobCallingConsentPoint4()},
              t.jobCallingConsentCheckbox(),
              t.recordingResponsibilityAcceptContinue()};
    // This case leaves the switch for the return below it, so the function has a result on every
    // path, even for a value that matches no case.
    case FeatureConsent::recordingResponsibility:
      break;
  }
  return {"recording-responsibility",
          t.recordingResponsibilityTitle(),
          t.recordingResponsibilityIntro(),
          {t.recordingResponsibilityPoint1(), t.recordingResponsibilityPoint2(),
           t.recordingResponsibilityPoint3(), t.recordingResponsibilityPoint4()},
          t.recordingResponsibilityCheckbox(),
          t.recordingResponsibilityAcceptContinue()};
}

}  // namespace

FeatureConsentScreen::FeatureConsentScreen(std::shared_ptr<const AppLocalizations> texts,
                                           RouteContext context, engine::ProviderContainer& container,
                                           FeatureConsent consent)
    : widgets::ConsentPage(nullptr, "", ""),
      texts_(std::move(texts)),
      context_(std::move(context)),
      container_(container),
      consent_(consent) {
  const AppLocalizations& t = *texts_;
  const ConsentTexts copy = textsOf(consent, t);
  const std::string id = "legal." + copy.id;
  widgets::setAutomationId(*this, id);
  // The base class was built with empty strings because the copy is only known in this body; this
  // call puts the real title and intro in place.
  setIntro(copy.title, copy.intro);

  auto* back = Gtk::make_managed<widgets::AppBackButton>(
      t, widgets::AppBackButtonOptions{.onPressed = [this] { close(false); }, .hideUnderTitleBar = true});
  widgets::setAutomationId(*back, id + ".back");
  back_ = back;
  auto* header = Gtk::make_managed<widgets::AppPageHeader>(t, widgets::AppPageHeaderOptions{.leading = back});
  setHeader(*header);

  checkbox_ =
      Gtk::make_managed<widgets::ConsentCheckboxTile>(copy.checkbox, false, std::nullopt, id + ".checkbox");
  // The callback reaches accept_ through updateControls(), and accept_ is created further down, so
  // it must not run before the constructor has got that far.
  checkbox_->onChanged([this](bool) { updateControls(); });
  content().pack_start(*widgets::consentStatementsCard(copy.statements, *checkbox_), Gtk::PACK_SHRINK);
  if (consent == FeatureConsent::biometric) {
    auto* policy = Gtk::make_managed<Gtk::Button>(t.biometricConsentViewPolicy());
    policy->get_style_context()->add_class(std::string(theme::css::kTextButton));
    widgets::setAutomationId(*policy, id + ".policy");
    widgets::markLink(*policy);
    policy->signal_clicked().connect([this] { engine::spawn(openPolicy(), alive_, "biometric policy"); });
    content().pack_start(*Gtk::make_managed<widgets::ColumnStartButton>(*policy), Gtk::PACK_SHRINK);
  }

  accept_ = widgets::onboardingButton(copy.accept, widgets::OnboardingButtonKind::filled, id + ".accept");
  // accept() does not test submitting_ itself, so this condition is what keeps a second press from
  // starting a second write.
  accept_->signal_clicked().connect([this] {
    if (!submitting_ && checkbox_->get_active()) engine::spawn(accept(), alive_, "feature consent accept");
  });
  actions().add(*accept_);
  // On the other pages notNow_ stays null, which is why updateControls() tests it before use.
  if (consent == FeatureConsent::biometric) {
    notNow_ =
        widgets::onboardingButton(t.commonNotNow(), widgets::OnboardingButtonKind::text, id + ".not-now");
    notNow_->signal_clicked().connect([this] { close(false); });
    actions().add(*notNow_);
  }
  show_all();
  // All controls must exist by now. The box starts unticked, so this first call disables the
  // filled button.
  updateControls();
}

// accept() calls this with true while submitting_ is still set, so the guard lets an accepted
// close through; testing submitting_ alone would keep the page open after a successful write.
void FeatureConsentScreen::close(bool accepted) {
  if (submitting_ && !accepted) return;
  BackNavigation::popOrGo(context_, std::string(featureConsentRule(consent_).fallback), accepted);
}

// Must follow every change of submitting_ or of the tick. With the box ticked and a write running,
// the filled button gets true && false and is disabled.
void FeatureConsentScreen::updateControls() {
  accept_->setBusy(submitting_);
  accept_->set_sensitive(checkbox_->get_active() && !submitting_);
  checkbox_->set_sensitive(!submitting_);
  back_->set_sensitive(!submitting_);
  if (notNow_) notNow_->set_sensitive(!submitting_);
}

// Left counts only together with Alt. Other keys, and these two while a write is running, go on to
// the base class.
bool FeatureConsentScreen::on_key_press_event(GdkEventKey* event) {
  const bool altLeft = event->keyval == GDK_KEY_Left && (event->state & GDK_MOD1_MASK);
  if ((event->keyval == GDK_KEY_Escape || altLeft) && !submitting_) {
    close(false);
    return true;
  }
  return widgets::ConsentPage::on_key_press_event(event);
}

engine::Task<void> FeatureConsentScreen::accept() {
  submitting_ = true;
  updateControls();
  engine::Task<void> sending = acceptFeatureConsent(consent_, container_);
  // settle() hands a thrown error back as an outcome, so the failure branch can unlock the page.
  // On success submitting_ stays set, and the controls remain locked while the page closes.
  const engine::JobOutcome<void> outcome = co_await engine::settle(std::move(sending));
  if (outcome.failed()) {
    widgets::warnAndShowApiError(*this, *texts_, outcome.error(), "Failed to record the consent", kLog);
    submitting_ = false;
    updateControls();
    co_return;
  }
  devInfo("Consent recorded", kLog,
          LogPayload{{"consent_type", std::string(featureConsentRule(consent_).type)}});
  close(true);
}

engine::Task<void> FeatureConsentScreen::openPolicy() {
  const widgets::LegalLinkLauncher launcher = container_.read(widgets::legalLinkLauncherProvider);
  const std::string address =
      LegalUrls::document(LegalDocument::biometricPolicy, container_.read(i18n::effectiveLocaleProvider));
  // The lambda captures by reference and is a temporary; it lives until this whole expression
  // ends, which is after the co_await. Starting the task in a separate statement would leave it
  // using a destroyed closure. An empty launcher gives false without being called.
  const engine::JobOutcome<bool> opened = co_await engine::settle(
      [&]() -> engine::Task<bool> { co_return launcher&& co_await launcher(address); }());
  if (opened.failed()) {
    devWarn("The biometric policy could not be opened", kLog, nullptr,
            engine::describeException(opened.error()));
  }
  // failed() is tested first so that value() is read only from a successful outcome. A thrown
  // error and a plain false show the same notification, but only the error is logged.
  if (opened.failed() || !opened.value()) widgets::showLinkFailureNotification(*this, *texts_);
}

}  // namespace velmora::onboarding
