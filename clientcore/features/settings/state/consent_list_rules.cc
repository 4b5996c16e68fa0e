/*
 * Turns the consent entries of a profile into what the consents page lists and says. One fixed
 * table drives it: its types are the keys looked up in the profile, and its order is the order of
 * the page. The subtitle of a row is built from its entry's version and dates, and a withdrawal is
 * expressed as a profile update that the caller has to send.
 */
#include "clientcore/features/settings/state/consent_list_rules.h"

#include <array>
#include <cctype>
#include <chrono>

#include "clientcore/core/i18n/date_format_helpers.h"

namespace velmora::settings {

namespace {

using L = AppLocalizations;

// A row without a document has a null documentName, so a caller must check before calling through
// it. The AI processing row has no document of its own: it points to the privacy policy with the
// fragment "ai" and shows that policy's name.
constexpr std::array<ConsentRow, 8> kRows = {{
    {"terms_of_service", &L::consentLabelTermsOfService, LegalDocument::terms, "",
     &L::consentLabelTermsOfService, false},
    {"privacy_policy", &L::consentLabelPrivacyPolicy, LegalDocument::privacy, "",
     &L::consentLabelPrivacyPolicy, false},
    {"eula", &L::consentLabelEula, LegalDocument::eula, "", &L::consentLabelEula, false},
    {"ai_processing", &L::consentLabelAiProcessing, LegalDocument::privacy, "ai",
     &L::consentLabelPrivacyPolicy, false},
    {"age_18_plus", &L::consentLabelAge, std::nullopt, "", nullptr, false},
    {"recording_responsibility", &L::consentLabelRecordingResponsibility, std::nullopt, "", nullptr, false},
    {"outbound_calling", &L::consentLabelOutboundCalling, std::nullopt, "", nullptr, false},
    {"biometric", &L::consentLabelBiometric, LegalDocument::biometricPolicy, "",
     &L::consentLabelBiometricPolicy, true},
}};

// A missing instant gives an empty text, so the sentence around it is still built.
std::string dateText(const std::optional<utils::UtcInstant>& at, const std::string& tag) {
  if (!at) return {};
  return i18n::formatShortDateWithYear(std::chrono::time_point_cast<std::chrono::system_clock::duration>(*at),
                                       tag);
}

// Checks the shape only: "2025-13-40" passes, and the calendar check is left to
// consentVersionText. The cast is needed because std::isdigit is undefined for negative char
// values.
bool plainDate(const std::string& text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i == 4 || i == 7) continue;
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

}  // namespace

// The table has static storage, so the span, and the row pointers from listedConsentRows, stay
// valid for the whole run.
std::span<const ConsentRow> consentRows() { return kRows; }

// Walking the table and not the profile's map gives the page's order and passes over consent types
// the table does not know.
std::vector<const ConsentRow*> listedConsentRows(const BasicProfile& profile) {
  std::vector<const ConsentRow*> listed;
  for (const ConsentRow& row : kRows) {
    const auto found = profile.consents.find(std::string(row.type));
    if (found != profile.consents.end() && !found->second.version.empty()) listed.push_back(&row);
  }
  return listed;
}

// "2025-03-01" splits into 2025, 3 and 1. std::stoi cannot throw here, since plainDate has already
// made sure that each part is two or four digits.
std::string consentVersionText(const std::string& version, const std::string& tag) {
  if (!plainDate(version)) return version;
  const int year = std::stoi(version.substr(0, 4));
  const int month = std::stoi(version.substr(5, 2));
  const int day = std::stoi(version.substr(8, 2));
  const std::chrono::year_month_day date{std::chrono::year(year),
                                         std::chrono::month(static_cast<unsigned>(month)),
                                         std::chrono::day(static_cast<unsigned>(day))};
  // A text such as "2025-02-30" has the right shape but names no real day, so it is shown as
  // stored.
  if (!date.ok()) return version;
  return i18n::formatShortCivilDateWithYear(year, month, day, tag);
}

std::string consentSubtitle(const AppLocalizations& texts, const ConsentRow& row, const ConsentEntry& entry,
                            const std::string& tag) {
  // Tested first because a withdrawn entry can still carry its acceptance date, as the one from
  // biometricWithdrawal does.
  if (entry.isWithdrawn()) {
    return texts.manageConsentsWithdrawnDetail(consentVersionText(entry.version, tag),
                                               dateText(entry.withdrawnAt, tag));
  }
  if (row.type == "age_18_plus") return texts.manageConsentsAcceptedOn(dateText(entry.acceptedAt, tag));
  return texts.manageConsentsAcceptedDetail(consentVersionText(entry.version, tag),
                                            dateText(entry.acceptedAt, tag));
}

// Only the biometric entry goes into the update. Without an earlier entry in the profile, the
// version and acceptance keep their defaults and the withdrawal time is still set.
ProfileUpdate biometricWithdrawal(const BasicProfile& profile, utils::UtcInstant now) {
  ConsentEntry entry;
  const auto found = profile.consents.find(std::string(BasicProfile::kBiometricConsent));
  if (found != profile.consents.end()) {
    entry.version = found->second.version;
    entry.acceptedAt = found->second.acceptedAt;
  }
  entry.withdrawnAt = now;
  return ProfileUpdate{.voiceRecognitionEnabled = false,
                       .consents = std::map<std::string, ConsentEntry>{
                           {std::string(BasicProfile::kBiometricConsent), std::move(entry)}}};
}

}  // namespace velmora::settings
