#pragma once

// The consent pages of the three features that need one of their own: RecordingResponsibilityScreen
// ("/legal/recording-responsibility"), JobCallingConsentScreen ("/legal/job-calling") and
// BiometricConsentScreen ("/legal/biometric-consent"). Each shows its statements and one check box; the
// filled button is enabled once the box is ticked and stores the one consent with the version the client
// records for it, then closes with true. The back button (and "Not now" on the biometric page) closes with
// false; with nothing to close back to, both go to the page's fallback. A write that fails keeps the page,
// the tick and the error on screen.

#include <memory>

#include "clientcore/core/navigation/feature_consent_gates.h"
#include "clientcore/core/navigation/route_context.h"
#include "clientcore/core/views/onboarding_page_kit.h"
#include "engine/async/alive_token.h"
#include "engine/state/provider_container.h"

namespace velmora::onboarding {

class FeatureConsentScreen : public widgets::ConsentPage {
 public:
  FeatureConsentScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                       engine::ProviderContainer& container, FeatureConsent consent);

 private:
  void close(bool accepted);
  void updateControls();
  engine::Task<void> accept();
  engine::Task<void> openPolicy();
  bool on_key_press_event(GdkEventKey* event) override;

  std::shared_ptr<const AppLocalizations> texts_;
  RouteContext context_;
  engine::ProviderContainer& container_;
  FeatureConsent consent_;
  widgets::ConsentCheckboxTile* checkbox_ = nullptr;
  widgets::BusyButton* accept_ = nullptr;
  Gtk::Button* notNow_ = nullptr;
  Gtk::Widget* back_ = nullptr;
  bool submitting_ = false;
  engine::AliveToken alive_;
};

class RecordingResponsibilityScreen : public FeatureConsentScreen {
 public:
  RecordingResponsibilityScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                                engine::ProviderContainer& container)
      : FeatureConsentScreen(std::move(texts), std::move(context), container,
                             FeatureConsent::recordingResponsibility) {}
};

class JobCallingConsentScreen : public FeatureConsentScreen {
 public:
  JobCallingConsentScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                          engine::ProviderContainer& container)
      : FeatureConsentScreen(std::move(texts), std::move(context), container, FeatureConsent::jobCalling) {}
};

class BiometricConsentScreen : public FeatureConsentScreen {
 public:
  BiometricConsentScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                         engine::ProviderContainer& container)
      : FeatureConsentScreen(std::move(texts), std::move(context), container, FeatureConsent::biometric) {}
};

}  // namespace velmora::onboarding
