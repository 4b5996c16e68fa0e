#pragma once

// The rules of the consents page: the agreements and consents it can list, in its order, with their
// documents; which of them the account holds; how each entry reads; and what withdrawing the voice
// biometric consent sends.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/constants/legal_urls.h"
#include "clientcore/core/models/account/basic_profile.h"
#include "clientcore/core/models/account/profile_update.h"
#include "clientcore/core/utils/utc_instant.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::settings {

struct ConsentRow {
  std::string_view type;
  const std::string& (AppLocalizations::*label)() const;
  std::optional<LegalDocument> document;
  std::string_view fragment;
  const std::string& (AppLocalizations::*documentName)() const;  // null without a document
  bool withdrawable;
};

std::span<const ConsentRow> consentRows();
// The rows whose type has an entry with a version (accepted or withdrawn), in the page's order.
std::vector<const ConsentRow*> listedConsentRows(const BasicProfile& profile);

// "Withdrawn <date> · Version <version>", "Accepted <date>" (the age confirmation), or
// "Accepted <date> · Version <version>"; dates as short dates with the year in `tag`'s language.
std::string consentSubtitle(const AppLocalizations& texts, const ConsentRow& row, const ConsentEntry& entry,
                            const std::string& tag);
// A plain year-month-day version as a short date with the year; any other version as stored.
std::string consentVersionText(const std::string& version, const std::string& tag);

// The profile update of a withdrawal of the voice biometric consent: recognition off, and the consent
// recorded as withdrawn now (its version and acceptance kept), so the account holds the withdrawal itself.
ProfileUpdate biometricWithdrawal(const BasicProfile& profile, utils::UtcInstant now);

}  // namespace velmora::settings
