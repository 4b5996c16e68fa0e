/*
 * Turns a locale into a message catalog in two steps: catalogLocaleName picks a name by fixed
 * rules, and lookupAppLocalizations asks the generated catalogs for that name, then for the plain
 * language, then for English. A locale whose language is not in the list throws instead of
 * reaching those fallbacks. currentAppLocalizations runs the same path on the default formatting
 * locale and turns a standard exception into the English catalog.
 */
#include "clientcore/core/i18n/app_localizations_lookup.h"

#include <array>
#include <string_view>

#include "clientcore/core/i18n/default_formatting_locale.h"
#include "clientcore/core/i18n/supported_locales.h"

namespace velmora::i18n {

namespace {

// Both functions that search this list must agree, so they share it. The size is written out: a
// new language needs it raised, while a size too large would leave empty entries that an empty
// language matches.
constexpr std::array<std::string_view, 13> kCatalogLanguages = {"ar", "de", "en", "es", "fr", "it", "ja",
                                                                "ko", "nl", "pl", "pt", "tr", "zh"};

std::unique_ptr<AppLocalizations> englishCatalog() { return createGeneratedCatalog("en"); }

}  // namespace

UnsupportedLocaleError::UnsupportedLocaleError(const std::string& locale)
    : std::runtime_error("AppLocalizations.delegate failed to load unsupported locale \"" + locale +
                         "\". This is likely an issue with the localizations generation tool. Please report "
                         "it with a reproducible sample and the generator configuration that was used.") {}

std::optional<std::string> catalogLocaleName(const Locale& locale) {
  const std::string language = canonicalLanguage(locale.language);
  const std::string region = locale.region ? canonicalRegion(*locale.region) : std::string();
  // The three special names come before the loop because zh, en and pt are in the list too and
  // would match first. So pt-BR gives "pt_BR", while pt-PT falls through to "pt".
  if (language == "zh" && locale.script == "Hans") return "zh_Hans";
  if (language == "en" && region == "XA") return "en_XA";
  if (language == "pt" && region == "BR") return "pt_BR";
  for (std::string_view l : kCatalogLanguages) {
    if (l == language) return language;
  }
  return std::nullopt;
}

// True exactly for the locales that catalogLocaleName finds a name for, since its special cases
// also belong to listed languages.
bool isSupportedCatalogLanguage(const Locale& locale) {
  const std::string language = canonicalLanguage(locale.language);
  for (std::string_view l : kCatalogLanguages) {
    if (l == language) return true;
  }
  return false;
}

std::unique_ptr<AppLocalizations> lookupAppLocalizations(const Locale& locale) {
  const std::optional<std::string> name = catalogLocaleName(locale);
  if (!name) throw UnsupportedLocaleError(locale.underscoreName());
  if (auto catalog = createGeneratedCatalog(*name)) return catalog;
  // A regional catalog not written yet is served by its language's catalog, and a language without a
  // catalog by English (with English plural rules and number formats).
  if (auto catalog = createGeneratedCatalog(canonicalLanguage(locale.language))) return catalog;
  return englishCatalog();
}

std::unique_ptr<AppLocalizations> currentAppLocalizations() {
  try {
    const std::string& tag = defaultFormattingLocale();
    if (tag.empty()) return englishCatalog();
    // Mapping onto the supported list comes first, so the lookup sees a selectable locale and not
    // the raw tag.
    return lookupAppLocalizations(nearestSupportedLocale(parseLocaleTag(tag)));
  } catch (const std::exception&) {
    return englishCatalog();
  }
}

}  // namespace velmora::i18n
