/*
 * Holds the table of consent rows and derives from a profile what is outdated, what is met and
 * what to record. The three profile functions walk the same kRequiredConsentTypes, so a type added
 * there reaches them all, while the row table has to be extended by hand.
 */
#include "clientcore/features/legal/state/consent_rules.h"

#include "clientcore/core/constants/consent_types.h"

namespace velmora::legal {

std::vector<MandatoryConsentRow> mandatoryConsentRows(const AppLocalizations& t) {
  return {
      {"terms_of_service", t.legalConsentTos(), LegalDocument::terms, "", t.consentLabelTermsOfService()},
      {"privacy_policy", t.legalConsentPrivacy(), LegalDocument::privacy, "", t.consentLabelPrivacyPolicy()},
      {"eula", t.legalConsentEula(), LegalDocument::eula, "", t.consentLabelEula()},
      {"ai_processing", t.legalConsentAi(), LegalDocument::privacy, "ai", t.consentLabelPrivacyPolicy()},
      {"age_18_plus", t.legalConsentAge(), std::nullopt, "", ""},
  };
}

std::set<std::string, std::less<>> outdatedMandatoryConsents(const BasicProfile& profile) {
  std::set<std::string, std::less<>> outdated;
  for (std::string_view type : kRequiredConsentTypes) {
    if (onboarding::hasUnreadableConsentVersion(profile, type)) continue;
    if (profile.isConsentOutdated(type)) outdated.emplace(type);
  }
  return outdated;
}

bool mandatoryConsentsMet(const BasicProfile& profile) {
  // The loop goes on after the first miss, so that each type with an unreadable version gets
  // checked and logged.
  bool met = true;
  for (std::string_view type : kRequiredConsentTypes) {
    if (onboarding::hasUnreadableConsentVersion(profile, type) || !profile.isConsentCurrent(type))
      met = false;
  }
  return met;
}

ProfileUpdate mandatoryConsentUpdate(const BasicProfile& profile) {
  std::map<std::string, std::string> consents;
  for (std::string_view type : kRequiredConsentTypes) {
    consents[std::string(type)] = profile.consentVersionToRecord(type);
  }
  return ProfileUpdate{.acceptedConsents = std::move(consents)};
}

}  // namespace velmora::legal
