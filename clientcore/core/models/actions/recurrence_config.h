#pragma once

// RecurrenceConfig: the repeat rule of an event as the recurrence picker edits it and the event sheet sends
// it, with its one-line summary ("Every 2 weeks on Mon, Fri, 10 times") and the occurrences it gives from a
// first start. Weekday numbers run 0 (Sunday) to 6 (Saturday).
//
//   const RecurrenceConfig rule = RecurrenceConfig{}.copyWith({.frequency = RecurrenceFrequency::weekly,
//                                                              .byDay = std::vector<int>{1, 5}});
//   label.set_text(rule.toDisplayString(texts, "en"));
//   for (ActionTime start : recurrenceOccurrences(rule, first, windowEnd)) ...
//
// Occurrences step by calendar dates in the user's zone and keep the first start's clock time, so a daily
// 09:00 stays at 09:00 across a daylight-saving change.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/models/actions/action_response.h"

namespace velmora {

class AppLocalizations;

enum class RecurrenceFrequency { none, daily, weekly, monthly, yearly };

// The wire name of a frequency ("daily" ...); empty for none.
std::string recurrenceFrequencyName(RecurrenceFrequency frequency);
// The two-letter code of a weekday number ("SU" for 0); empty outside 0 to 6.
std::string weekdayCode(int day);

struct RecurrenceConfig {
  RecurrenceFrequency frequency = RecurrenceFrequency::none;
  int interval = 1;
  std::vector<int> byDay;
  std::optional<int> byMonthDay;
  std::optional<int> count;
  std::optional<ActionTime> until;

  struct Changes {
    std::optional<std::vector<int>> byDay;
    std::optional<int> byMonthDay;
    bool clearCount = false;
    bool clearUntil = false;
    std::optional<int> count;
    std::optional<RecurrenceFrequency> frequency;
    std::optional<int> interval;
    std::optional<ActionTime> until;
  };
  // Absent changes keep the old value; the clear flags win over a value given with them.
  RecurrenceConfig copyWith(const Changes& changes) const;

  // The summary in the catalog's language; `localeTag` formats the weekday names and the end date.
  std::string toDisplayString(const AppLocalizations& texts, const std::string& localeTag) const;

  bool operator==(const RecurrenceConfig&) const = default;
};

// The starts of the series that begins at `first`, in order, up to and including `windowEnd`, at most
// `limit` of them; the rule's count and until end it earlier. A rule that does not repeat gives `first`
// alone. Dates a month lacks (the 31st, 29 February) are skipped, not moved.
std::vector<ActionTime> recurrenceOccurrences(const RecurrenceConfig& rule, ActionTime first,
                                              ActionTime windowEnd, std::size_t limit = 1000);

}  // namespace velmora
