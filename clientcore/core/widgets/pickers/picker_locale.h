#pragma once

// What the pickers' wheels take from the locale: the 12- or 24-hour clock, the order of day, month and year,
// and the names of months, weekday-dated days and the day periods, all from ICU's data for the locale.

#include <unicode/smpdtfmt.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/widgets/pickers/civil_date_time.h"

namespace velmora::widgets {

// 24 hours when the desktop always asks for them; otherwise when the locale's pattern for an hour and a
// minute (CLDR skeleton "jm") has no day period. A locale without data of its own shows 12 hours.
bool use24HourClock(bool desktopAlways24h, std::string_view localeTag);

enum class DateField { day, month, year };

struct PickerLocale {
  std::string tag;  // ICU form, "en_US"
  // Day, month and year in the order the locale writes a date.
  std::vector<DateField> dateOrder;
  // Month and year in the order the locale writes a month.
  std::vector<DateField> monthOrder;
  std::vector<std::string> monthNames;  // 12, stand-alone and wide ("January")
  std::string am;
  std::string pm;
  // Whether the day period comes before the hour ("午前 9:00").
  bool periodFirst = false;

  static PickerLocale of(std::string_view localeTag);
  // A day of the date-and-time wheel ("Mon, Mar 31"), from one format built with the locale.
  std::string dayLabel(const CivilDateTime& date) const;

 private:
  std::shared_ptr<icu::SimpleDateFormat> dayFormat_;
};

}  // namespace velmora::widgets
