// Reads locale tags the way they reach the application: a stored language choice, and the desktop's locale
// variables. The whole input is one tag; its fields (see fuzz_input.h) are also the values of LANGUAGE,
// LC_ALL, LC_MESSAGES and LANG, in this order (a missing field is an unset variable).
//
// Properties: a parsed tag's tag form and underscore form parse back to an equal locale, canonical codes stay
// canonical, and whatever the desktop says, the resolved locale is one the application offers.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/i18n/device_locales.h"
#include "clientcore/core/i18n/locale.h"
#include "clientcore/core/i18n/supported_locales.h"
#include "tests/fuzz/fuzz_input.h"

namespace i18n = velmora::i18n;
using velmora::fuzz::require;

namespace {

bool isOneOf(const i18n::Locale& locale, std::span<const i18n::Locale> list) {
  return std::any_of(list.begin(), list.end(), [&](const i18n::Locale& entry) {
    return entry.language == locale.language && entry.script == locale.script &&
           entry.region == locale.region;
  });
}

void checkTag(std::string_view text) {
  const i18n::Locale locale = i18n::parseLocaleTag(text);
  require(i18n::parseLocaleTag(locale.tag()) == locale, "the tag form parses back to an equal locale");
  require(i18n::parseLocaleTag(locale.underscoreName()) == locale, "the underscore form parses back");
  require(locale == locale, "a locale equals itself");
  const std::string language = i18n::canonicalLanguage(locale.language);
  require(i18n::canonicalLanguage(language) == language, "a canonical language code stays canonical");
  if (locale.region) {
    const std::string region = i18n::canonicalRegion(*locale.region);
    require(i18n::canonicalRegion(region) == region, "a canonical region code stays canonical");
  }
  if (const std::optional<i18n::Locale> match = i18n::matchSupportedLocale(locale)) {
    require(isOneOf(*match, i18n::supportedLocales()), "a match is a supported locale");
    require(i18n::canonicalLanguage(match->language) == language, "a match has the locale's language");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = velmora::fuzz::asText(data, size);
  checkTag(input);

  const std::vector<std::string> fields = velmora::fuzz::splitFields(input);
  constexpr std::array<std::string_view, 4> kNames{"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  const i18n::EnvironmentLookup environment = [&](std::string_view name) -> std::optional<std::string> {
    for (std::size_t i = 0; i < kNames.size() && i < fields.size(); ++i) {
      if (kNames[i] == name) return fields[i];
    }
    return std::nullopt;
  };
  const std::vector<i18n::Locale> preferred = i18n::deviceLocales(environment);
  for (const i18n::Locale& locale : preferred) checkTag(locale.tag());
  require(isOneOf(i18n::resolveSupportedLocale(preferred), i18n::supportedLocales()),
          "the device resolves to a supported locale");
  require(isOneOf(i18n::resolveLocaleList(preferred, i18n::toolkitLocales()), i18n::toolkitLocales()),
          "the device resolves to a locale the screens can be shown in");
  return 0;
}
