#pragma once

// Choosing a message catalog for a locale. lookupAppLocalizations creates the catalog of a locale by the
// fixed rules (zh-Hans, en-XA and pt-BR first, then the language); currentAppLocalizations gives code
// without a screen the catalog of the default formatting locale. A supported language whose catalog has
// not been written yet is served by the English catalog, so every caller always gets complete texts.

#include <memory>
#include <stdexcept>
#include <string>

#include "clientcore/core/i18n/locale.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::i18n {

// Raised by the lookup for a locale of no supported language.
class UnsupportedLocaleError : public std::runtime_error {
 public:
  explicit UnsupportedLocaleError(const std::string& locale);
};

// The locale name of the catalog the lookup chooses ("zh_Hans", "en_XA", "pt_BR" or the language), or
// nothing for a language without a catalog.
std::optional<std::string> catalogLocaleName(const Locale& locale);

// Whether the canonical language is one of ar, de, en, es, fr, it, ja, ko, nl, pl, pt, tr, zh.
bool isSupportedCatalogLanguage(const Locale& locale);

// A new catalog for the locale; throws UnsupportedLocaleError when no rule matches.
std::unique_ptr<AppLocalizations> lookupAppLocalizations(const Locale& locale);

// The catalog of the default formatting locale mapped onto the supported list; English when that locale
// is unset, cannot be parsed or fails in any way.
std::unique_ptr<AppLocalizations> currentAppLocalizations();

}  // namespace velmora::i18n
