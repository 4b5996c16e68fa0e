#pragma once

// FormatterCache: the ICU objects of date, number and plural formatting, each built once and reused. A list
// row formats a date, a time, a count and a plural message; building the ICU objects for each of them costs
// hundreds of microseconds for a date and about ten for a number, formatting with a built one about a
// microsecond. The cache holds the best pattern of each locale and CLDR skeleton (from ICU's pattern
// generator), one SimpleDateFormat per locale in ICU's default time zone that takes on the pattern it is
// asked for (switching patterns costs next to nothing, while each date format holds some 50 KiB of symbols
// and number formats), a decimal LocalizedNumberFormatter per locale, PluralRules per locale and one
// Calendar of the default zone.
//
// Locale names are ICU locale ids, handed to icu::Locale as they are (a name ICU cannot read at all formats
// as the root locale); each name is its own key, so a change of the app's language simply reaches other
// entries. The date formats and the calendar belong to the zone that was ICU's default when they were
// built: every date lookup compares the default zone with that one, and when it changed (the desktop moved
// to another zone, a test set one) the whole cache is emptied. The cache keeps at most capacity() entries
// (patterns and formatters), dropping the least recently used, so that odd locale names cannot grow it
// without bound.
//
// The cache owns every object it hands out. A pointer it returns is for use at once: the next lookup may
// drop that object or, for a date format, give it another pattern. ICU's formatters are not to be shared
// between threads while they format (a date format formats through its own mutable calendar), and the app
// formats on the main loop only: the cache and its objects are used from the main thread alone. shared() is
// the one cache of the formatting helpers.

#include <unicode/calendar.h>
#include <unicode/numberformatter.h>
#include <unicode/plurrule.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cstddef>
#include <memory>
#include <string_view>
#include <variant>

#include "clientcore/core/i18n/lru_cache.h"

namespace velmora::i18n {

class FormatterCache {
 public:
  // Room for the 14 languages with the patterns of every skeleton, a date format, a number format and the
  // plural rules each (about 170 entries, some 1.2 MiB), with some to spare.
  static constexpr std::size_t kDefaultCapacity = 256;

  explicit FormatterCache(std::size_t capacity = kDefaultCapacity);
  ~FormatterCache();
  FormatterCache(const FormatterCache&) = delete;
  FormatterCache& operator=(const FormatterCache&) = delete;

  // The cache of the formatting helpers (date_format_helpers.h, message_runtime.h).
  static FormatterCache& shared();

  // A date format of the locale with its best pattern for a CLDR skeleton ("yMMMd"), in ICU's default time
  // zone; null when ICU cannot build one.
  const icu::SimpleDateFormat* dateFormat(std::string_view localeName, std::string_view skeleton);

  // Integers in the locale's decimal pattern, grouped from four digits on (also where CLDR asks for two
  // grouping digits first), in ASCII digits also where the locale's own digits are others (Arabic).
  const icu::number::LocalizedNumberFormatter* decimalFormat(std::string_view localeName);

  // The locale's cardinal plural rules; null when ICU has none for it.
  const icu::PluralRules* pluralRules(std::string_view localeName);

  // A Gregorian calendar of the root locale in ICU's default time zone, for turning instants into local
  // dates. The caller sets its time before reading it.
  icu::Calendar* calendar();

  // The number of patterns and formatters held (the calendar not counted); never more than capacity().
  std::size_t size() const { return entries_.size(); }
  std::size_t capacity() const { return entries_.capacity(); }
  void clear();

 private:
  // A best pattern (bogus when ICU has none), or a formatter (null when ICU could not build it).
  using Entry =
      std::variant<icu::UnicodeString, std::unique_ptr<icu::SimpleDateFormat>,
                   std::unique_ptr<icu::number::LocalizedNumberFormatter>, std::unique_ptr<icu::PluralRules>>;

  // Empties the cache when ICU's default zone is no longer the one its date formats were built in.
  void followDefaultZone();

  std::unique_ptr<icu::TimeZone> zone_;  // the default zone of the date formats and the calendar
  std::unique_ptr<icu::Calendar> calendar_;
  LruCache<Entry> entries_;
};

}  // namespace velmora::i18n
