/*
 * Keeps the application's locale lists and language names, and matches locales against them in
 * passes that go from strict to loose. Languages and regions are compared in canonical form,
 * scripts as they are written, and the first entry that fits wins, so the order of a list is part
 * of the rules. resolveSupportedLocale puts a device's whole list through resolveLocaleList first
 * and single matching second, while nearestSupportedLocale takes one locale and falls back to en.
 */
#include "clientcore/core/i18n/supported_locales.h"

#include <array>
#include <string>
#include <vector>

namespace velmora::i18n {

namespace {

Locale make(const char* language, const char* script = nullptr, const char* region = nullptr) {
  Locale l{language, std::nullopt, std::nullopt};
  if (script) l.script = script;
  if (region) l.region = region;
  return l;
}

// Two locales without a region compare equal here, so callers test that the wanted region exists
// before they compare.
std::optional<std::string> canonicalRegionOf(const Locale& l) {
  return l.region ? std::optional<std::string>(canonicalRegion(*l.region)) : std::nullopt;
}

bool sameLanguage(const Locale& a, const Locale& b) {
  return canonicalLanguage(a.language) == canonicalLanguage(b.language);
}

// The result points into the caller's list and is valid only as long as that list; null means that
// no entry fits.
template <typename Pred>
const Locale* firstWhere(std::span<const Locale> list, Pred pred) {
  for (const Locale& l : list) {
    if (pred(l)) return &l;
  }
  return nullptr;
}

}  // namespace

std::span<const Locale> supportedLocales() {
  static const std::vector<Locale> list = {
      make("en"),         make("de"), make("es"),
      make("fr"),         make("it"), make("nl"),
      make("pl"),         make("pt"), make("pt", nullptr, "BR"),
      make("tr"),         make("ja"), make("ko"),
      make("zh", "Hans"), make("ar"),
  };
  return list;
}

std::span<const Locale> toolkitLocales() {
  static const std::vector<Locale> list = {
      make("en"),
      make("ar"),
      make("de"),
      make("en", nullptr, "XA"),
      make("es"),
      make("fr"),
      make("it"),
      make("ja"),
      make("ko"),
      make("nl"),
      make("pl"),
      make("pt"),
      make("pt", nullptr, "BR"),
      make("tr"),
      make("zh"),
      make("zh", "Hans"),
  };
  return list;
}

std::optional<Locale> matchSupportedLocale(const Locale& locale) {
  const std::span<const Locale> list = supportedLocales();
  const std::optional<std::string> region = canonicalRegionOf(locale);
  const Locale* found = firstWhere(list, [&](const Locale& e) { return e == locale; });
  // A script that no entry has is not the end: zh-Hant-TW fails here, on region and on the plain
  // entry, and the last pass gives it zh-Hans.
  if (!found && locale.script) {
    found = firstWhere(list,
                       [&](const Locale& e) { return sameLanguage(e, locale) && e.script == locale.script; });
  }
  if (!found && region) {
    found = firstWhere(
        list, [&](const Locale& e) { return sameLanguage(e, locale) && canonicalRegionOf(e) == region; });
  }
  // The plain entry goes before regional ones: pt-PT finds no entry with its region and takes pt,
  // not pt-BR.
  if (!found) {
    found =
        firstWhere(list, [&](const Locale& e) { return sameLanguage(e, locale) && !e.script && !e.region; });
  }
  if (!found) found = firstWhere(list, [&](const Locale& e) { return sameLanguage(e, locale); });
  if (!found) return std::nullopt;
  return *found;
}

Locale nearestSupportedLocale(const Locale& locale) {
  std::optional<Locale> match = matchSupportedLocale(locale);
  return match ? *match : make("en");
}

Locale resolveLocaleList(std::span<const Locale> preferred, std::span<const Locale> available) {
  const Locale* languageMatch = nullptr;
  const Locale* regionMatch = nullptr;
  for (std::size_t i = 0; i < preferred.size(); ++i) {
    const Locale& user = preferred[i];
    const std::optional<std::string> region = canonicalRegionOf(user);
    if (const Locale* exact = firstWhere(available, [&](const Locale& e) { return e == user; }))
      return *exact;
    if (user.script) {
      const Locale* m = firstWhere(
          available, [&](const Locale& e) { return sameLanguage(e, user) && e.script == user.script; });
      if (m) return *m;
    }
    if (region) {
      const Locale* m = firstWhere(available, [&](const Locale& e) {
        return sameLanguage(e, user) && canonicalRegionOf(e) == region;
      });
      if (m) return *m;
    }
    // A language match from an earlier choice is returned only now, after this choice had its
    // chance at a closer entry. Against supportedLocales, pt-PT then pt-BR first notes pt, then
    // returns pt-BR as an exact match.
    if (languageMatch) return *languageMatch;
    if (const Locale* m = firstWhere(available, [&](const Locale& e) { return sameLanguage(e, user); })) {
      languageMatch = m;
      // A first choice whose next choice is another language wins at once; a run of one language's
      // regional variants goes on looking for a closer entry first.
      const bool nextIsSameLanguage = i + 1 < preferred.size() && sameLanguage(preferred[i + 1], user);
      if (i == 0 && !nextIsSameLanguage) return *languageMatch;
    }
    // The first entry that shares only a region is kept as a last resort, used when no choice
    // matches by language: sv-BR alone gives pt-BR from supportedLocales.
    if (!regionMatch && region) {
      regionMatch = firstWhere(available, [&](const Locale& e) { return canonicalRegionOf(e) == region; });
    }
  }
  if (languageMatch) return *languageMatch;
  if (regionMatch) return *regionMatch;
  return available.empty() ? make("en") : available.front();
}

Locale resolveSupportedLocale(std::span<const Locale> preferred) {
  return nearestSupportedLocale(resolveLocaleList(preferred, supportedLocales()));
}

namespace {

// Tags are written with a hyphen, and the entries must follow the order of supportedLocales by
// hand. The size is fixed, so a language added to that list needs a new row and a new count here.
constexpr std::array<LanguageNames, 14> kLanguageNames{{
    {"en", "English", "English"},
    {"de", "Deutsch", "German"},
    {"es", "Español", "Spanish"},
    {"fr", "Français", "French"},
    {"it", "Italiano", "Italian"},
    {"nl", "Nederlands", "Dutch"},
    {"pl", "Polski", "Polish"},
    {"pt", "Português (Portugal)", "Portuguese (Portugal)"},
    {"pt-BR", "Português (Brasil)", "Portuguese (Brazil)"},
    {"tr", "Türkçe", "Turkish"},
    {"ja", "日本語", "Japanese"},
    {"ko", "한국어", "Korean"},
    {"zh-Hans", "简体中文", "Simplified Chinese"},
    {"ar", "العربية", "Arabic"},
}};

}  // namespace

std::span<const LanguageNames> supportedLanguageNames() { return kLanguageNames; }

// The comparison is exact, letter case included: "pt_BR" and plain "zh" both give null.
const LanguageNames* supportedLanguageNamesOf(std::string_view tag) {
  for (const LanguageNames& names : kLanguageNames)
    if (names.tag == tag) return &names;
  return nullptr;
}

}  // namespace velmora::i18n
