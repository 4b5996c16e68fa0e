#pragma once

// The rules of the mandatory consent gate, without a widget: its rows (type, text, document), which of them
// are outdated for a profile, whether all are met, and the versions an accept records. The feature consents
// (voice recognition, outgoing AI calls, recording), their rules and gates are
// core/navigation/feature_consent_gates.h, which also reads a recorded version: one that cannot be read as a
// version (no digit in it) counts as not accepted and is logged once per check.

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/constants/legal_urls.h"
#include "clientcore/core/models/account/basic_profile.h"
#include "clientcore/core/models/account/profile_update.h"
#include "clientcore/core/navigation/feature_consent_gates.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::legal {

struct MandatoryConsentRow {
  std::string_view type;
  std::string text;
  std::optional<LegalDocument> document;
  std::string_view fragment;
  std::string documentName;
};

// The five mandatory rows, in the fixed order of kRequiredConsentTypes.
std::vector<MandatoryConsentRow> mandatoryConsentRows(const AppLocalizations& texts);

// The mandatory types accepted once but no longer current. An entry with an unreadable version is not
// accepted (so not outdated either) and is logged.
std::set<std::string, std::less<>> outdatedMandatoryConsents(const BasicProfile& profile);

// Whether every mandatory consent is current, counting an unreadable version as not accepted.
bool mandatoryConsentsMet(const BasicProfile& profile);

// The consent write: the version to record under each of the five types ({"consents": {type: version}}).
ProfileUpdate mandatoryConsentUpdate(const BasicProfile& profile);

}  // namespace velmora::legal
