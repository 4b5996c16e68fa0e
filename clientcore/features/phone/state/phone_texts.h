#pragma once

// The texts of the phone tab's rows: what kind of call a history item was, its status and length, the day
// heading it stands under, and the day separator of a text thread.

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "clientcore/core/utils/utc_instant.h"
#include "clientcore/features/phone/records/call_history_item.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::phone {

std::string callStatusName(const AppLocalizations& texts, const CallHistoryItem& item);
std::string callTypeName(const AppLocalizations& texts, const CallHistoryItem& item);
// "" for a call of no length.
std::string callDurationText(const AppLocalizations& texts, const CallHistoryItem& item);
// The second line of a row: the status of a missed call, else the kind, with the length after it.
std::string callRowDetail(const AppLocalizations& texts, const CallHistoryItem& item);

// "Today", "Yesterday", else the date (with its year when it is not this year), by local calendar days.
std::string callDayHeading(const AppLocalizations& texts, utils::UtcInstant at,
                           std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

// The headings of `items` in the order of their first item, each with the indices of its items.
std::vector<std::pair<std::string, std::vector<std::size_t>>> groupCallsByDay(
    const AppLocalizations& texts, const std::vector<CallHistoryItem>& items,
    std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

// Whether two instants lie on the same local calendar day.
bool sameLocalDay(utils::UtcInstant a, utils::UtcInstant b);

}  // namespace velmora::phone
