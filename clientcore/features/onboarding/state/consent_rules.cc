/*
 * Decides from the consents stored in a profile whether the mandatory ones and those of single
 * features hold, and builds the request bodies that record them. Both kinds of check share one
 * test for unreadable versions, which logs a warning and makes the consent count as not accepted.
 * The feature checks and bodies take their type and version from one static table of rules.
 */
#include "clientcore/features/onboarding/state/consent_rules.h"

#include <array>

#include "clientcore/core/constants/consent_types.h"
#include "clientcore/core/logging/dev_logger.h"

namespace velmora::onboarding {

namespace {

constexpr std::string_view kLog = "Consent";

// The entry of `type` when its version cannot be read; logged, naming the type only.
bool unreadable(const BasicProfile& profile, std::string_view type) {
  const auto found = profile.consents.find(std::string(type));
  // A missing entry or an empty version is not unreadable: it gives no warning and is left to the
  // caller's other checks.
  if (found == profile.consents.end() || found->second.version.empty()) return false;
  if (isReadableConsentVersion(found->second.version)) return false;
  devWarn("Consent version unreadable; counted as not accepted", kLog,
          LogPayload{{"consent_type", std::string(type)}});
  return true;
}

}  // namespace

std::vector<MandatoryConsentRow> mandatoryConsentRows(const AppLocalizations& t) {
  return {
      {"terms_of_service", t.legalConsentTos(), LegalDocument::terms, "", t.consentLabelTermsOfService()},
      {"privacy_policy", t.legalConsentPrivacy(), LegalDocument::privacy, "", t.consentLabelPrivacyPolicy()},
      {"eula", t.legalConsentEula(), LegalDocument::eula, "", t.consentLabelEula()},
      {"ai_processing", t.legalConsentAi(), LegalDocument::privacy, "ai", t.consentLabelPrivacyPolicy()},
      {"age_18_plus", t.legalConsentAge(), std::nullopt, "", ""},
  };
}

bool isReadableConsentVersion(std::string_view version) {
  // One digit anywhere is enough: "v2" is readable, "unknown" and an empty text are not.
  return version.find_first_of("0123456789") != std::string_view::npos;
}

std::set<std::string, std::less<>> outdatedMandatoryConsents(const BasicProfile& profile) {
  std::set<std::string, std::less<>> outdated;
  for (std::string_view type : kRequiredConsentTypes) {
    // An unreadable consent is not listed as outdated, yet mandatoryConsentsMet counts it as
    // missing. An empty set here therefore does not mean that the consents are met.
    if (unreadable(profile, type)) continue;
    if (profile.isConsentOutdated(type)) outdated.emplace(type);
  }
  return outdated;
}

bool mandatoryConsentsMet(const BasicProfile& profile) {
  bool met = true;
  for (std::string_view type : kRequiredConsentTypes) {
    // The loop goes on after the first miss so that every unreadable version is logged, not just
    // the first.
    if (unreadable(profile, type) || !profile.isConsentCurrent(type)) met = false;
  }
  return met;
}

nlohmann::json mandatoryConsentBody(const BasicProfile& profile) {
  nlohmann::json consents = nlohmann::json::object();
  for (std::string_view type : kRequiredConsentTypes) {
    consents[std::string(type)] = profile.consentVersionToRecord(type);
  }
  return {{"consents", consents}};
}

const FeatureConsentRule& featureConsentRule(FeatureConsent consent) {
  static const std::array<FeatureConsentRule, 3> kRules = {{
      {"biometric", "2026-05-16", "/legal/biometric-consent", "/settings"},
      {"outbound_calling", "2026-11-16", "/legal/job-calling", "/actions"},
      {"recording_responsibility", "2026-05-16", "/legal/recording-responsibility", "/settings"},
  }};
  // The enumerator's value is the index, so the rows must stay in the order of FeatureConsent.
  return kRules[static_cast<std::size_t>(consent)];
}

bool featureConsentMet(FeatureConsent consent, const BasicProfile& profile) {
  const FeatureConsentRule& rule = featureConsentRule(consent);
  const auto found = profile.consents.find(std::string(rule.type));
  if (found == profile.consents.end() || !found->second.isAccepted()) return false;
  if (unreadable(profile, rule.type)) return false;
  // Outgoing AI calls need the exact version the client shows; the others hold for any version.
  if (consent == FeatureConsent::jobCalling) return found->second.version == rule.version;
  return true;
}

nlohmann::json featureConsentBody(FeatureConsent consent) {
  const FeatureConsentRule& rule = featureConsentRule(consent);
  // The inner double braces make an object of one pair, as in {"consents": {"biometric":
  // "2026-05-16"}}; single braces would make an array of two strings.
  return {{"consents", {{std::string(rule.type), std::string(rule.version)}}}};
}

}  // namespace velmora::onboarding
