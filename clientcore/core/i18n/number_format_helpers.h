#pragma once

// Counts, credit amounts and durations as the screens show them: counts in the decimal pattern of the
// scope's locale, credits through the catalog's credit message, compact durations from the catalog's
// duration messages and the call timer ("m:ss", "h:mm:ss"), which is the same in every language.

#include <chrono>
#include <cstdint>
#include <string>

#include "clientcore/core/i18n/format_scope.h"

namespace velmora {
class AppLocalizations;
}

namespace velmora::i18n {

// The number in the decimal pattern of localeTagOf(scope).
std::string formatCount(const FormatScope& scope, std::int64_t number);

// commonCreditsExact(credits, formatCount(scope, credits)) of the scope's catalog (of the current catalog
// when the scope has none): "1 credit", else the grouped count and " credits" in English.
std::string formatCredits(const FormatScope& scope, std::int64_t credits);

// The longest duration the two formatters show, 999999:59:59 (about 114 years); longer durations, infinite
// ones included, are shown as this. A duration that is not a number is shown as zero.
inline constexpr std::chrono::seconds kMaxShownDuration{999999LL * 3600 + 59 * 60 + 59};

// The absolute duration in whole seconds: below a minute the seconds message, below an hour minutes (and
// seconds when not zero), from an hour hours (and minutes when not zero; seconds dropped).
std::string formatCompactDuration(const AppLocalizations& catalog, std::chrono::duration<double> duration);

// The call timer of the absolute duration in whole seconds: "m:ss" below an hour, else "h:mm:ss".
std::string formatTimer(std::chrono::duration<double> duration);

}  // namespace velmora::i18n
