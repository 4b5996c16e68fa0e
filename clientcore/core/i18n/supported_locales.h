#pragma once

// The application's language list and the rules that map any locale onto it: the 14 languages a user can
// choose (supportedLocales), the 16 locales that screens can be shown in (toolkitLocales: the 14 plus en-XA
// and plain zh), matching one locale, and resolving a device's ordered list of preferred locales.

#include <optional>
#include <span>
#include <string_view>

#include "clientcore/core/i18n/locale.h"

namespace velmora::i18n {

// en, de, es, fr, it, nl, pl, pt, pt-BR, tr, ja, ko, zh-Hans, ar, in this order.
std::span<const Locale> supportedLocales();

// The names of the supported languages, in supportedLocales' order: its tag, the name the language gives
// itself and its English name.
struct LanguageNames {
  std::string_view tag;
  std::string_view native;
  std::string_view english;
};
std::span<const LanguageNames> supportedLanguageNames();
// The names of one of them by its tag, or null.
const LanguageNames* supportedLanguageNamesOf(std::string_view tag);

// en, ar, de, en-XA, es, fr, it, ja, ko, nl, pl, pt, pt-BR, tr, zh, zh-Hans, in this order.
std::span<const Locale> toolkitLocales();

// The best entry of supportedLocales for a locale, or nothing when none has its language. Passes, each
// walking the list from the start: equal; same language and script; same language and region; same
// language with neither; same language.
std::optional<Locale> matchSupportedLocale(const Locale& locale);

// matchSupportedLocale, or en when it finds nothing.
Locale nearestSupportedLocale(const Locale& locale);

// A device's ordered preferred locales resolved against a list of locales the way the UI toolkit does it
// (exact, language and script, language and region, language, region), falling back to the list's first
// entry. Screens that follow the device use this against toolkitLocales.
Locale resolveLocaleList(std::span<const Locale> preferred, std::span<const Locale> available);

// resolveLocaleList against supportedLocales, passed through matchSupportedLocale; en at worst.
Locale resolveSupportedLocale(std::span<const Locale> preferred);

}  // namespace velmora::i18n
