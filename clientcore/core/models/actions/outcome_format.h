#pragma once

// How the lists of action items and events word their items, in one way for the actions screen, the item
// sheet, the filter sheets, the categories editor, the event sheet and the calendar:
//
//   formatOutcomeWhen(scope, time)      "Today at 14:30", "Tomorrow at 9:00 AM", "Fri, Mar 8 at 10:00",
//                                       "Mar 8, 2023 at 10:00" (days are calendar dates in the user's zone)
//   categoryDisplayName(category, t)    the trimmed name; "Uncategorized" in the user's language for an empty
//                                       name and for the service's sentinel "Uncategorized"
//   isPersonalActor(actor)              no contact: absent, blank, or "Personal" in any letter case
//   looksLikePhoneNumber(text)          its digits alone are 7 to 15 and do not start with 0

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "clientcore/core/i18n/format_scope.h"

namespace velmora {

class AppLocalizations;

std::string formatOutcomeWhen(const i18n::FormatScope& scope, std::chrono::system_clock::time_point time,
                              std::chrono::system_clock::time_point now = std::chrono::system_clock::now());
std::string categoryDisplayName(const std::optional<std::string>& category, const AppLocalizations& texts);
bool isPersonalActor(const std::optional<std::string>& actor);
bool looksLikePhoneNumber(std::string_view text);

// The actor value of the user's own items, and the category of items without one, as the service stores
// them.
inline constexpr std::string_view kPersonalActor = "Personal";
inline constexpr std::string_view kUncategorized = "Uncategorized";

}  // namespace velmora
