/*
 * Turns item times, categories and actors into the texts the lists show, and tests what kind of
 * actor a text is. The functions keep no state: wording comes from the catalog handed in, and
 * formatOutcomeWhen() also works without one, falling back to plain dates.
 */
#include "clientcore/core/models/actions/outcome_format.h"

#include <algorithm>
#include <cctype>

#include "clientcore/core/i18n/calendar_days.h"
#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora {

namespace {}  // namespace

std::string formatOutcomeWhen(const i18n::FormatScope& scope, std::chrono::system_clock::time_point time,
                              std::chrono::system_clock::time_point now) {
  const std::int32_t day = i18n::localDaysBetween(now, time);
  const std::string tag = i18n::localeTagOf(scope);
  std::string dayText;
  if (scope.catalog && day == 0) {
    dayText = scope.catalog->commonToday();
  } else if (scope.catalog && day == 1) {
    dayText = scope.catalog->commonTomorrow();
  } else if (scope.catalog && day == -1) {
    dayText = scope.catalog->commonYesterday();
  } else if (i18n::localFields(time).year == i18n::localFields(now).year) {
    // The year is left out only within the current local year: seen from 31 December 2023, 2
    // January 2024 is two days off but takes the other branch.
    dayText = i18n::formatShortDateWithWeekday(time, tag);
  } else {
    dayText = i18n::formatShortDateWithYear(time, tag);
  }
  const std::string clock = i18n::formatClockTime(scope, time);
  if (!scope.catalog) return dayText + " " + clock;
  return scope.catalog->recurringSeriesTileDateAtTime(dayText, clock);
}

std::string categoryDisplayName(const std::optional<std::string>& category, const AppLocalizations& texts) {
  const std::string name = utils::trimmedCopy(category.value_or(""));
  // After trimming, the match with the sentinel is exact, so a lower-case "uncategorized" is shown
  // as it stands.
  if (name.empty() || name == kUncategorized) return texts.actionsUncategorized();
  return name;
}

bool isPersonalActor(const std::optional<std::string>& actor) {
  if (!actor) return true;
  if (utils::trimWhiteSpace(*actor).empty()) return true;
  // std::equal below reads as many characters of kPersonalActor as the actor has, so the lengths
  // must match first.
  if (actor->size() != kPersonalActor.size()) return false;
  return std::equal(actor->begin(), actor->end(), kPersonalActor.begin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}

bool looksLikePhoneNumber(std::string_view text) {
  std::string digits;
  for (const char c : text) {
    if (c >= '0' && c <= '9') digits.push_back(c);
  }
  // The length test also guards front(), which must not be called on an empty string. "+1 234
  // 5678" leaves "12345678", eight digits, and passes.
  return digits.size() >= 7 && digits.size() <= 15 && digits.front() != '0';
}

}  // namespace velmora
