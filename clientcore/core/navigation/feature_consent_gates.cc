/*
 * Checks the profile for the consent a feature needs and asks the user when it is missing. One
 * fixed table supplies the type, version and page, so the check, the update and the gate work from
 * the same row. The gate loads the profile first and pushes the page only if the load or the check
 * fails. Storing an acceptance is a separate task that invalidates the cached profile after
 * sending.
 */
#include "clientcore/core/navigation/feature_consent_gates.h"

#include <array>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/navigation/route_result.h"
#include "clientcore/core/providers/account_providers.h"
#include "engine/async/settle.h"

namespace velmora::onboarding {

bool isReadableConsentVersion(std::string_view version) {
  return version.find_first_of("0123456789") != std::string_view::npos;
}

bool hasUnreadableConsentVersion(const BasicProfile& profile, std::string_view type) {
  const auto found = profile.consents.find(std::string(type));
  // A missing entry or an empty version returns false without a log, so only a text with no digit,
  // such as "draft", is reported.
  if (found == profile.consents.end() || found->second.version.empty()) return false;
  if (isReadableConsentVersion(found->second.version)) return false;
  devWarn("Consent version unreadable; counted as not accepted", "Consent",
          LogPayload{{"consent_type", std::string(type)}});
  return true;
}

const FeatureConsentRule& featureConsentRule(FeatureConsent consent) {
  // Rows stand in the order of the enumerators because the cast value is the index: jobCalling is
  // 1 and picks "outbound_calling".
  static const std::array<FeatureConsentRule, 3> kRules = {{
      {"biometric", "2026-05-16", "/legal/biometric-consent", "/settings"},
      {"outbound_calling", "2026-11-16", "/legal/job-calling", "/actions"},
      {"recording_responsibility", "2026-05-16", "/legal/recording-responsibility", "/settings"},
  }};
  return kRules[static_cast<std::size_t>(consent)];
}

bool featureConsentMet(FeatureConsent consent, const BasicProfile& profile) {
  const FeatureConsentRule& rule = featureConsentRule(consent);
  const auto found = profile.consents.find(std::string(rule.type));
  if (found == profile.consents.end() || !found->second.isAccepted()) return false;
  if (hasUnreadableConsentVersion(profile, rule.type)) return false;
  // Outgoing AI calls need the exact version the client shows; the others hold for any version.
  if (consent == FeatureConsent::jobCalling) return found->second.version == rule.version;
  return true;
}

ProfileUpdate featureConsentUpdate(FeatureConsent consent) {
  const FeatureConsentRule& rule = featureConsentRule(consent);
  return ProfileUpdate{.acceptedConsents = std::map<std::string, std::string>{
                           {std::string(rule.type), std::string(rule.version)}}};
}

engine::Task<void> acceptFeatureConsent(FeatureConsent consent, engine::ProviderContainer& container) {
  engine::Task<void> sending =
      container.read(apiClientProvider)->updateProfile(featureConsentUpdate(consent));
  co_await std::move(sending);
  container.invalidate(profileProvider);
}

engine::Task<bool> ensureFeatureConsent(FeatureConsent consent, engine::ProviderContainer& container,
                                        engine::Router& router, std::function<bool()> mounted) {
  const FeatureConsentRule& rule = featureConsentRule(consent);
  // settle hands a failed load back as an outcome instead of throwing, so the gate can go on to
  // ask the user.
  engine::Task<engine::JobOutcome<BasicProfile>> reading = engine::settle(container.future(profileProvider));
  engine::JobOutcome<BasicProfile> profile = co_await std::move(reading);
  if (!profile.failed() && featureConsentMet(consent, profile.value())) co_return true;
  if (profile.failed()) {
    devWarn("Profile not loaded for a consent check; asking again", "Consent", nullptr,
            engine::describeException(profile.error()));
  }
  // Checked after the wait, since the view may have gone while the profile loaded; an empty
  // function skips the check.
  if (mounted && !mounted()) co_return false;
  engine::Task<std::optional<bool>> asking = pushRouteForResult<bool>(router, rule.route);
  const std::optional<bool> accepted = co_await std::move(asking);
  co_return accepted.value_or(false);
}

}  // namespace velmora::onboarding
