/*
 * Ties the onboarding and consent screen names to builders that create the matching page when its
 * route is opened.
 */
#include "clientcore/features/onboarding/onboarding_screens.h"

#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/core/navigation/screens.h"
#include "clientcore/features/onboarding/build_screen.h"
#include "clientcore/features/onboarding/feature_consent_screens.h"
#include "clientcore/features/onboarding/first_run_outcome_screen.h"
#include "clientcore/features/onboarding/first_run_start_screen.h"
#include "clientcore/features/onboarding/notifications_permission_screen.h"
#include "clientcore/features/onboarding/voice_onboarding_screens.h"

namespace velmora::onboarding {

namespace {

// Works for a screen type whose constructor takes the texts, a route context and the container, in
// that order.
template <typename Screen>
ScreenBuilder onboardingScreen(engine::ProviderContainer& container) {
  // The texts are read when the route opens, not at registration, so a page gets the localizations
  // current at that moment. The page is a managed widget, owned by the parent it is put into.
  return [&container](engine::Router& router, const engine::RouterState& state) -> Gtk::Widget* {
    return Gtk::make_managed<Screen>(container.read(i18n::screenLocalizationsProvider),
                                     RouteContext(router, state), container);
  };
}

}  // namespace

// The builders keep a reference to the registry's container, which must therefore outlive them.
void registerOnboardingScreens(ScreenRegistry& registry) {
  engine::ProviderContainer& container = registry.container();
  // The builders share one type, so the compiler does not notice a name paired with the wrong
  // screen.
  registry.add(screens::biometricConsent, onboardingScreen<onboarding::BiometricConsentScreen>(container));
  registry.add(screens::build, onboardingScreen<onboarding::BuildScreen>(container));
  registry.add(screens::firstRunOutcome, onboardingScreen<onboarding::FirstRunOutcomeScreen>(container));
  registry.add(screens::firstRunStart, onboardingScreen<onboarding::FirstRunStartScreen>(container));
  registry.add(screens::jobCallingConsent, onboardingScreen<onboarding::JobCallingConsentScreen>(container));
  registry.add(screens::notificationsPermission,
               onboardingScreen<onboarding::NotificationsPermissionScreen>(container));
  registry.add(screens::recordingResponsibility,
               onboardingScreen<onboarding::RecordingResponsibilityScreen>(container));
  registry.add(screens::voiceRecognitionOnboarding,
               onboardingScreen<onboarding::VoiceRecognitionOnboardingScreen>(container));
  registry.add(screens::voicemailOnboarding,
               onboardingScreen<onboarding::VoicemailOnboardingScreen>(container));
}

}  // namespace velmora::onboarding
