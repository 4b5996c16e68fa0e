/*
 * Derives a two-letter country from locale names, builds the per-user data path and reads the time
 * zone name. deviceCountry picks one environment value and passes it to countryOfLocaleName, which
 * lets regionOf find the region and then replaces retired codes. Nothing here keeps state between
 * calls.
 */
#include "clientcore/core/utils/platform_utils.h"

#include <glib.h>

#include <array>
#include <cctype>
#include <utility>

#include "clientcore/core/config/env.h"
#include "clientcore/core/logging/dev_logger.h"

namespace velmora {
namespace {

bool isAsciiUpper(char c) { return c >= 'A' && c <= 'Z'; }

// The region subtag of a locale name, or the empty text when it has none.
std::string regionOf(std::string_view name) {
  // POSIX names carry an encoding and a modifier after the territory: ll_CC.UTF-8@euro.
  const auto cut = name.find_first_of(".@");
  if (cut != std::string_view::npos) name = name.substr(0, cut);
  std::string_view rest = name;
  bool first = true;
  // The first subtag is the language and never counts as a region, so "de" alone gives none. Later
  // parts of another length are passed over: "zh-Hant-TW" skips "Hant" and gives "TW".
  while (!rest.empty()) {
    const auto sep = rest.find_first_of("_-");
    std::string_view part = rest.substr(0, sep);
    if (!first && part.size() == 2) {
      return {static_cast<char>(std::toupper(static_cast<unsigned char>(part[0]))),
              static_cast<char>(std::toupper(static_cast<unsigned char>(part[1])))};
    }
    first = false;
    if (sep == std::string_view::npos) break;
    rest = rest.substr(sep + 1);
  }
  return {};
}

}  // namespace

std::string PlatformUtils::countryOfLocaleName(std::string_view localeName) {
  std::string region = regionOf(localeName);
  // toupper leaves digits as they are, so a two-character part such as "12" gets this far and
  // falls back here, as does the empty region of "C".
  if (region.size() != 2 || !isAsciiUpper(region[0]) || !isAsciiUpper(region[1])) return "US";
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kLegacy{
      {{"BU", "MM"}, {"DD", "DE"}, {"FX", "FR"}, {"TP", "TL"}, {"YD", "YE"}, {"ZR", "CD"}}};
  for (const auto& [old, current] : kLegacy) {
    if (region == old) return std::string(current);
  }
  return region;
}

std::string PlatformUtils::deviceCountry() {
  // The same order in which the C library picks the locale of messages.
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = g_getenv(variable);
    // A variable that is set but empty counts as unset. The first one with a value decides alone:
    // LC_ALL=C gives "US" even when LANG is "de_DE.UTF-8".
    if (value && *value) return countryOfLocaleName(value);
  }
  return "US";
}

std::string PlatformUtils::applicationSupportDirectory() {
  return std::string(g_get_user_data_dir()) + "/" + Env::appId();
}

engine::Task<std::optional<std::string>> getLocalIANATimezone(
    const engine::platform::LocalTimeZone* service) {
  // The task borrows the service, which must stay alive until the task has run.
  if (!service) co_return std::nullopt;
  try {
    std::string name = service->ianaName();
    if (name.empty()) co_return std::nullopt;
    co_return name;
  } catch (const std::exception& error) {
    devWarn("Local time zone unavailable", "PlatformUtils", nullptr, error.what());
    co_return std::nullopt;
  }
}

}  // namespace velmora
