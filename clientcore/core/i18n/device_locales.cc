/*
 * Builds the user's language list from the POSIX locale variables, most wanted first, and resolves
 * it onto the supported locales. The variables are read through a lookup function, so
 * deviceLocales also works on an environment supplied by its caller.
 */
#include "clientcore/core/i18n/device_locales.h"

#include <cstdlib>

#include "clientcore/core/i18n/supported_locales.h"

namespace velmora::i18n {

namespace {

// "de_AT.UTF-8@euro" -> "de_AT"; nothing for an empty value or the C and POSIX locales.
std::optional<Locale> posixLocale(std::string_view value) {
  value = value.substr(0, value.find_first_of(".@"));
  if (value.empty() || value == "C" || value == "POSIX") return std::nullopt;
  return parseLocaleTag(value);
}

std::optional<std::string> nonEmpty(const EnvironmentLookup& env, std::string_view name) {
  std::optional<std::string> value = env(name);
  // A variable set to nothing counts as unset, so the search moves on to the next one.
  if (value && value->empty()) return std::nullopt;
  return value;
}

}  // namespace

EnvironmentLookup processEnvironment() {
  return [](std::string_view name) -> std::optional<std::string> {
    const char* value = std::getenv(std::string(name).c_str());
    if (!value) return std::nullopt;
    return std::string(value);
  };
}

std::vector<Locale> deviceLocales(const EnvironmentLookup& env) {
  // The first non-empty variable decides alone: LC_ALL=C gives an empty list even when LANG names
  // a language.
  std::optional<std::string> messages = nonEmpty(env, "LC_ALL");
  if (!messages) messages = nonEmpty(env, "LC_MESSAGES");
  if (!messages) messages = nonEmpty(env, "LANG");
  const std::optional<Locale> messagesLocale = messages ? posixLocale(*messages) : std::nullopt;

  std::vector<Locale> list;
  if (messagesLocale) {
    // LANGUAGE only adds to a real locale. LANG=en_US.UTF-8 with LANGUAGE=de_AT:fr gives de_AT,
    // fr, en_US; empty entries are skipped and repeats are kept.
    if (std::optional<std::string> language = nonEmpty(env, "LANGUAGE")) {
      std::string_view rest = *language;
      while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        if (std::optional<Locale> l = posixLocale(rest.substr(0, colon))) list.push_back(*l);
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
      }
    }
    list.push_back(*messagesLocale);
  }
  return list;
}

Locale resolvedDeviceLocale() { return resolveSupportedLocale(deviceLocales(processEnvironment())); }

}  // namespace velmora::i18n
