#pragma once

// The desktop's ordered list of preferred locales, read the way GNU gettext reads it: the colon-separated
// LANGUAGE list (honoured only while the messages locale is not C or POSIX), then the messages locale of
// LC_ALL, LC_MESSAGES or LANG. Codeset and modifier ("de_AT.UTF-8@euro") are dropped.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/i18n/locale.h"

namespace velmora::i18n {

// Reads one environment variable; nothing when it is unset.
using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The process environment.
EnvironmentLookup processEnvironment();

std::vector<Locale> deviceLocales(const EnvironmentLookup& env);

// resolveSupportedLocale of the process's current device locale list.
Locale resolvedDeviceLocale();

}  // namespace velmora::i18n
