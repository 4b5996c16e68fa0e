/*
 * Builds the texts and choices for the call-language and time-zone fields. Language labels combine
 * the supported-locale table with the catalog's wording, and the picker entries reuse those
 * labels. The time-zone functions take identifiers from ICU, convert between stored and shown
 * forms, filter them for suggestions and name them in the UI locale. The zone list is the only
 * state kept between calls; ICU failures surface as empty lists, empty names or the plain display
 * form, not as exceptions.
 */
#include "clientcore/features/receptionist/state/receptionist_profile_fields.h"

#include <unicode/locid.h>
#include <unicode/strenum.h>
#include <unicode/timezone.h>
#include <unicode/tzfmt.h>
#include <unicode/tznames.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <ctime>
#include <memory>

#include "clientcore/core/i18n/supported_locales.h"
#include "clientcore/core/utils/text_trim.h"

namespace velmora::receptionist::fields {
namespace {

const CallLanguage* findLanguage(std::string_view tag) { return i18n::supportedLanguageNamesOf(tag); }

// Lowers byte by byte, which suits zone identifiers because they are ASCII. The lambda takes
// unsigned char because std::tolower is undefined for negative values, which a plain char can
// hold.
std::string lowered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::vector<std::string> readPlatformZones() {
  std::vector<std::string> zones;
  UErrorCode status = U_ZERO_ERROR;
  // The canonical zones with a place (no "Etc/GMT+5" or links), as the platform's zone service lists them.
  std::unique_ptr<icu::StringEnumeration> all(icu::TimeZone::createTimeZoneIDEnumeration(
      UCAL_ZONE_TYPE_CANONICAL_LOCATION, nullptr, nullptr, status));
  if (U_FAILURE(status) || !all) return zones;
  while (const icu::UnicodeString* id = all->snext(status)) {
    if (U_FAILURE(status)) break;
    std::string zone;
    id->toUTF8String(zone);
    zones.push_back(std::move(zone));
  }
  // ICU's enumeration order is not relied on; sorting here fixes the order in which suggestions
  // appear and are cut off.
  std::sort(zones.begin(), zones.end());
  return zones;
}

}  // namespace

std::span<const CallLanguage> callLanguages() { return i18n::supportedLanguageNames(); }

std::string callLanguageLabel(std::string_view tag, const AppLocalizations& texts, const i18n::Locale& ui) {
  const CallLanguage* language = findLanguage(tag);
  const std::string native = language ? std::string(language->native) : std::string(tag);
  const std::optional<i18n::Locale> shown = i18n::matchSupportedLocale(ui);
  // The UI's own language needs no translation, so it is labelled by its native name alone.
  if (shown && shown->tag() == tag) return native;
  std::optional<std::string> english;
  if (shown && shown->language == "en") {
    if (language) english = std::string(language->english);
  } else if (tag == "en") {
    english = texts.settingsLanguageEnglish();
  }
  // The second name is added only when it differs from the first, so a language whose two names
  // are equal is not shown twice.
  if (english && *english != native) return texts.inboundAgentLocaleOption(native, *english);
  return native;
}

std::vector<LanguageEntry> callLanguageEntries(std::string_view current, const AppLocalizations& texts,
                                               const i18n::Locale& ui) {
  std::vector<LanguageEntry> entries;
  entries.push_back({"", texts.inboundAgentLocaleDefault()});
  // A stored tag that the table lacks gets its own entry, so the current value can still be found
  // among the choices; a tag in the table is not listed twice.
  if (!current.empty() && !findLanguage(current))
    entries.push_back({std::string(current), callLanguageLabel(current, texts, ui)});
  for (const CallLanguage& language : i18n::supportedLanguageNames())
    entries.push_back({std::string(language.tag), callLanguageLabel(language.tag, texts, ui)});
  return entries;
}

std::string tzDisplay(std::string_view zone) {
  std::string out(zone);
  std::replace(out.begin(), out.end(), '_', ' ');
  return out;
}

std::string tzStored(std::string_view text) {
  std::string out = utils::trimmedCopy(text);
  std::replace(out.begin(), out.end(), ' ', '_');
  return out;
}

const std::vector<std::string>& availableTimezones() {
  // Read once: every later field, of this editor or the next, reuses it.
  static const std::vector<std::string> zones = readPlatformZones();
  return zones;
}

std::vector<std::string> timezoneSuggestions(const std::vector<std::string>& zones, std::string_view text,
                                             std::size_t limit) {
  std::vector<std::string> found;
  // The query goes through the stored form first, so typing "los an" becomes "los_an" and matches
  // "America/Los_Angeles".
  const std::string query = lowered(tzStored(text));
  for (const std::string& zone : zones) {
    // Checked before matching, so a limit of 0 yields nothing and the scan stops as soon as enough
    // zones are found.
    if (found.size() >= limit) break;
    const bool match = query.empty() ? zone.starts_with("America/") || zone.starts_with("Europe/") ||
                                           zone.starts_with("Asia/")
                                     : lowered(zone).find(query) != std::string::npos;
    if (match) found.push_back(zone);
  }
  return found;
}

std::string timezoneSummary(std::string_view zone, const i18n::Locale& ui, std::time_t at) {
  const std::string shown = tzDisplay(zone);
  const icu::UnicodeString id = icu::UnicodeString::fromUTF8(std::string(zone));
  std::unique_ptr<icu::TimeZone> tz(icu::TimeZone::createTimeZone(id));
  icu::UnicodeString canonical;
  // ICU answers an unrecognised identifier with the zone "Etc/Unknown" instead of null, so the
  // identifier has to be compared to detect it.
  if (!tz || tz->getID(canonical) == icu::UnicodeString("Etc/Unknown")) return shown;
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale locale(ui.underscoreName().c_str());
  std::unique_ptr<icu::TimeZoneNames> names(icu::TimeZoneNames::createInstance(locale, status));
  std::unique_ptr<icu::TimeZoneFormat> format(icu::TimeZoneFormat::createInstance(locale, status));
  if (U_FAILURE(status) || !names || !format) return shown;
  icu::UnicodeString city;
  names->getExemplarLocationName(id, city);
  icu::UnicodeString offset;
  // UDate counts milliseconds while time_t is taken as seconds, hence the factor of 1000. The
  // instant matters because daylight saving changes the offset: Los Angeles is GMT-8 in January
  // and GMT-7 in July.
  format->format(UTZFMT_STYLE_LOCALIZED_GMT_SHORT, *tz, static_cast<UDate>(at) * 1000.0, offset);
  std::string cityText;
  std::string offsetText;
  city.toUTF8String(cityText);
  offset.toUTF8String(offsetText);
  // Without a city name the display form takes its place, and a missing offset is left out along
  // with its separator.
  if (cityText.empty()) return offsetText.empty() ? shown : shown + " · " + offsetText;
  return offsetText.empty() ? cityText : cityText + " · " + offsetText;
}

std::vector<std::string> timezoneGenericNames(const std::vector<std::string>& zones, const i18n::Locale& ui) {
  // Sized up front so that out[i] belongs to zones[i]; even the early return below gives one empty
  // name per zone.
  std::vector<std::string> out(zones.size());
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale locale(ui.underscoreName().c_str());
  std::unique_ptr<icu::TimeZoneNames> names(icu::TimeZoneNames::createInstance(locale, status));
  if (U_FAILURE(status) || !names) return out;
  const UDate now = static_cast<UDate>(std::time(nullptr)) * 1000.0;
  for (std::size_t i = 0; i < zones.size(); ++i) {
    icu::UnicodeString name;
    names->getDisplayName(icu::UnicodeString::fromUTF8(zones[i]), UTZNM_LONG_GENERIC, now, name);
    name.toUTF8String(out[i]);
  }
  return out;
}

}  // namespace velmora::receptionist::fields
