#pragma once

// Locale: a language code with an optional script and an optional region, as the application's language
// choice, the device's preferred languages and stored tags describe it. Codes are kept as written; the
// canonical forms (deprecated language and region codes replaced by their current ones) are used wherever
// two locales are compared, and in the tag form.

#include <optional>
#include <string>
#include <string_view>

namespace velmora::i18n {

// The current form of a language code ("iw" -> "he", "mo" -> "ro"); other codes unchanged.
std::string canonicalLanguage(std::string_view language);
// The current form of a region code ("ZR" -> "CD", "FX" -> "FR"); other codes unchanged.
std::string canonicalRegion(std::string_view region);

struct Locale {
  std::string language;
  std::optional<std::string> script;
  std::optional<std::string> region;

  // "en", "pt-BR", "zh-Hans": canonical language, then the script, then the canonical region.
  std::string tag() const;
  // The same parts joined by "_" ("pt_BR", "zh_Hans"), the way locale names of catalogs are written.
  std::string underscoreName() const;

  // Equal when the canonical languages, the scripts and the canonical regions are equal.
  friend bool operator==(const Locale& a, const Locale& b);
};

// Splits a tag at every "-" and "_": one part is a language; with a second part of exactly four characters
// the parts are language, script and (optionally) region; otherwise language and region. Later parts are
// ignored, nothing is validated and no case is changed. An empty text gives an empty language.
Locale parseLocaleTag(std::string_view text);

}  // namespace velmora::i18n
