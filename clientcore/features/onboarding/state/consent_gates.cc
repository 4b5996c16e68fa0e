/*
 * Answers from the profile whether a feature may start and, when the consent is not there, leaves
 * the answer to the consent page.
 */
#include "clientcore/features/onboarding/state/consent_gates.h"

#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/navigation/route_result.h"
#include "clientcore/core/providers/account_providers.h"
#include "engine/async/settle.h"

namespace velmora::onboarding {

engine::Task<bool> ensureFeatureConsent(FeatureConsent consent, engine::ProviderContainer& container,
                                        engine::Router& router, std::function<bool()> mounted) {
  // The rules are static, so this reference outlives the awaits below.
  const FeatureConsentRule& rule = featureConsentRule(consent);
  engine::JobOutcome<BasicProfile> profile = co_await engine::settle(container.future(profileProvider));
  if (!profile.failed() && featureConsentMet(consent, profile.value())) co_return true;
  if (profile.failed()) {
    devWarn("Profile not loaded for a consent check; asking again", "Consent", nullptr,
            engine::describeException(profile.error()));
  }
  // The view can go away while the profile is awaited, so this is asked just before the push.
  if (mounted && !mounted()) co_return false;
  const std::optional<bool> accepted = co_await pushRouteForResult<bool>(router, rule.route);
  co_return accepted.value_or(false);
}

}  // namespace velmora::onboarding
