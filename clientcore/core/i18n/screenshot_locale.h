#pragma once

// The locale forced for screenshots: the SCREENSHOT_LOCALE environment variable, else the first process
// argument that starts with "--velmora-screenshot-locale=". Either wins over every stored or device
// language for the whole run.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/i18n/device_locales.h"
#include "clientcore/core/i18n/locale.h"

namespace velmora::i18n {

inline constexpr std::string_view kScreenshotLocaleArgument = "--velmora-screenshot-locale=";

// The forced locale mapped onto supportedLocales, or nothing when neither source gives a tag that is
// non-empty after trimming white space.
std::optional<Locale> screenshotLocaleOverride(const EnvironmentLookup& env,
                                               const std::vector<std::string>& arguments);

// The same for this process: its environment and the arguments it was started with.
std::optional<Locale> screenshotLocaleOverride();

// The arguments this process was started with (program name first), read from /proc/self/cmdline.
std::vector<std::string> processArguments();

}  // namespace velmora::i18n
