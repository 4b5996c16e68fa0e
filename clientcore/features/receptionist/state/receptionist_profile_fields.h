#pragma once

// The rules behind the receptionist's business and persona fields: the label of a call language, the
// call-language picker's entries, and the time-zone field's forms and suggestions.
//
// A zone is stored as its identifier ("America/Los_Angeles") and shown with blanks for its underscores
// ("America/Los Angeles"); what the user types is stored trimmed, blanks back to underscores, with no check
// against the list, so free text survives. The zone list is the platform's (ICU's canonical zones), read
// once per process and shared by every field.

#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/i18n/locale.h"
#include "clientcore/core/i18n/supported_locales.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::receptionist::fields {

// The 14 call languages, in the order of the app's supported locales, with their fixed native and English
// names.
using CallLanguage = i18n::LanguageNames;
std::span<const CallLanguage> callLanguages();

// The label of a call language in the current catalog and UI locale: the native name, with the English name
// after " · " in an English UI (and "English" in the catalog's own word in another UI); a tag outside the
// table is its own label.
std::string callLanguageLabel(std::string_view tag, const AppLocalizations& texts, const i18n::Locale& ui);

// The call-language picker's entries: the default (empty tag, "Same as account language"), then a stored tag
// outside the table, then the table's tags.
struct LanguageEntry {
  std::string tag;
  std::string label;
};
std::vector<LanguageEntry> callLanguageEntries(std::string_view current, const AppLocalizations& texts,
                                               const i18n::Locale& ui);

// "America/Los_Angeles" -> "America/Los Angeles".
std::string tzDisplay(std::string_view zone);
// The text trimmed, then each blank replaced by "_".
std::string tzStored(std::string_view text);

// Every zone identifier the platform reports, sorted by code units; read on first use and kept for the
// process (an empty list when the platform reports none, kept too).
const std::vector<std::string>& availableTimezones();

// The zones offered for the field's text, in list order, at most `limit`: for an empty text the zones of
// America/, Europe/ and Asia/, else those whose identifier contains the stored form, case ignored.
std::vector<std::string> timezoneSuggestions(const std::vector<std::string>& zones, std::string_view text,
                                             std::size_t limit = 20);

// How a stored zone reads in a summary at the instant `at`: its city and its offset from GMT in the UI
// locale ("Los Angeles · GMT-8"); a zone the platform does not know reads as its display form.
std::string timezoneSummary(std::string_view zone, const i18n::Locale& ui, std::time_t at);

// The zones' generic names in the UI locale ("Pacific Time"), shown beside the suggestions, one per zone;
// empty where the platform has none.
std::vector<std::string> timezoneGenericNames(const std::vector<std::string>& zones, const i18n::Locale& ui);

}  // namespace velmora::receptionist::fields
