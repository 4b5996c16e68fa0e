// The cost of one list row's texts: a date, a clock time, a count and a plural message, formatted with the
// ICU objects the formatting helpers keep (*Kept), beside two baselines in the same run: the same texts from
// ICU formatters that the caller builds once and holds itself (*Held: the floor a helper can reach, since it
// still has to find its formatter by locale and skeleton and copy the text out), and from ICU objects built
// for each call (*Fresh: how the helpers worked before they kept them). All three shapes give the same texts.
#include <benchmark/benchmark.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/plurrule.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/i18n/message_runtime.h"
#include "clientcore/l10n/generated/app_localizations_en.h"

namespace {

using velmora::i18n::TimePoint;

// Locale of the date, time and number texts in all three shapes. The plural message ignores it:
// that text comes from the English catalog, so it is always formatted with "en".
constexpr char kLocale[] = "de";

// Gives a different minute on each iteration, so that no two neighbouring calls format the same
// instant. n = 0 is 5 March 2024, 13:00 UTC; n = 660 reaches midnight, n = 996 is 05:36 on 6
// March, and n = 997 starts over. The dates therefore cover two UTC days. n must not be negative,
// or the time falls before 13:00.
TimePoint instant(std::int64_t n) {
  using namespace std::chrono;
  return sys_days{year{2024} / 3 / 5} + hours{13} + minutes{n % 997};
}

std::string utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

// A pattern generator and a date format built for this one call, in the default zone.
std::string freshDate(TimePoint time, const char* localeName, const char* skeleton) {
  // ICU calls do nothing when they are handed a status that already holds a failure, so it has to
  // start as U_ZERO_ERROR. The one variable is then passed along the whole chain of calls.
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale locale(localeName);
  std::unique_ptr<icu::DateTimePatternGenerator> generator(
      icu::DateTimePatternGenerator::createInstance(locale, status));
  // Turns the skeleton, which only names the wanted fields, into the locale's own order and
  // punctuation. For "de", yMMMd becomes a day-first pattern such as "d. MMM y".
  const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(skeleton), status);
  icu::SimpleDateFormat format(pattern, locale, status);
  // The format takes ownership of the zone that createDefault allocates, so nothing here deletes
  // it.
  format.adoptTimeZone(icu::TimeZone::createDefault());
  icu::UnicodeString text;
  // UDate is a double counting milliseconds since the Unix epoch, hence the cast to milliseconds
  // before the count is taken.
  format.format(static_cast<UDate>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count()),
                text);
  return utf8(text);
}

std::string freshDecimal(const char* localeName, std::int64_t value) {
  UErrorCode status = U_ZERO_ERROR;
  // ON_ALIGNED groups four-digit numbers even in locales that normally leave them ungrouped. 1000
  // gives "1.000" for "de" and "1,000" for "en".
  return utf8(icu::number::NumberFormatter::withLocale(icu::Locale(localeName))
                  .grouping(UNUM_GROUPING_ON_ALIGNED)
                  .formatInt(value, status)
                  .toString(status));
}

// bottomBarFiltersOn of the English catalog, with plural rules and a number format built for this call.
std::string freshFiltersOn(std::int64_t count) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::PluralRules> rules(icu::PluralRules::forLocale(icu::Locale("en"), status));
  // A count of 1 returns before the rules are asked, although they have already been built by
  // then. Every other count pays for the select call too: 0 gives "0 filters on", 1000 gives
  // "1,000 filters on".
  if (count == 1 || rules->select(static_cast<double>(count)) == UNICODE_STRING_SIMPLE("one")) {
    return "1 filter on";
  }
  return freshDecimal("en", count) + " filters on";
}

// The formatters a caller builds once for one locale and keeps: a date format per skeleton, a number format
// and the plural rules.
class HeldFormatters {
 public:
  // The format members can be initialised through build because it is static and touches no
  // member. The English formatter and rules don't depend on localeName, since filtersOn writes an
  // English sentence whatever the locale.
  explicit HeldFormatters(const char* localeName)
      : date_(build(localeName, "yMMMd")),
        time_(build(localeName, "Hm")),
        decimal_(icu::number::NumberFormatter::withLocale(icu::Locale(localeName))
                     .grouping(UNUM_GROUPING_ON_ALIGNED)),
        englishDecimal_(
            icu::number::NumberFormatter::withLocale(icu::Locale("en")).grouping(UNUM_GROUPING_ON_ALIGNED)) {
    UErrorCode status = U_ZERO_ERROR;
    englishRules_.reset(icu::PluralRules::forLocale(icu::Locale("en"), status));
  }

  std::string date(TimePoint time) const { return format(*date_, time); }
  std::string time(TimePoint time) const { return format(*time_, time); }
  std::string decimal(std::int64_t value) const { return formatInt(decimal_, value); }
  // bottomBarFiltersOn of the English catalog.
  std::string filtersOn(std::int64_t count) const {
    // Same branches and wording as freshFiltersOn, so the two differ only in who builds the ICU
    // objects. A change to the catalog's message has to be made in both.
    if (count == 1 || englishRules_->select(static_cast<double>(count)) == UNICODE_STRING_SIMPLE("one")) {
      return "1 filter on";
    }
    return formatInt(englishDecimal_, count) + " filters on";
  }

 private:
  // Takes the same steps as freshDate up to the formatting. The pattern generator is needed only
  // to find the pattern and is dropped on return; the format keeps what it needs.
  static std::unique_ptr<icu::SimpleDateFormat> build(const char* localeName, const char* skeleton) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale(localeName);
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(skeleton), status);
    auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
    format->adoptTimeZone(icu::TimeZone::createDefault());
    return format;
  }
  static std::string format(const icu::SimpleDateFormat& format, TimePoint time) {
    // ICU appends to the text it is given, so each call starts with an empty one; a reused string
    // would collect the earlier texts.
    icu::UnicodeString text;
    format.format(static_cast<UDate>(
                      std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count()),
                  text);
    return utf8(text);
  }
  static std::string formatInt(const icu::number::LocalizedNumberFormatter& formatter, std::int64_t value) {
    UErrorCode status = U_ZERO_ERROR;
    return utf8(formatter.formatInt(value, status).toString(status));
  }

  std::unique_ptr<icu::SimpleDateFormat> date_;
  std::unique_ptr<icu::SimpleDateFormat> time_;
  icu::number::LocalizedNumberFormatter decimal_;
  // Separate from decimal_ because the two locales group differently: 1999 is "1.999" in "de" but
  // "1,999" in this message.
  icu::number::LocalizedNumberFormatter englishDecimal_;
  std::unique_ptr<icu::PluralRules> englishRules_;
};

void DateHeld(benchmark::State& state) {
  // Built before the loop, so the timing covers formatting alone and none of the construction.
  const HeldFormatters held(kLocale);
  std::int64_t n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(held.date(instant(n++)));
}

void TimeHeld(benchmark::State& state) {
  const HeldFormatters held(kLocale);
  std::int64_t n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(held.time(instant(n++)));
}

void NumberHeld(benchmark::State& state) {
  const HeldFormatters held(kLocale);
  std::int64_t n = 0;
  // The values grow with the iteration count: 1000, 1037, 1074 and so on, reaching 1000000 at n =
  // 27000, where a second separator appears. Every value has at least one separator.
  for (auto _ : state) benchmark::DoNotOptimize(held.decimal(1000 + 37 * n++));
}

void PluralMessageHeld(benchmark::State& state) {
  const HeldFormatters held(kLocale);
  std::int64_t n = 0;
  // Counts run from 0 to 1999 and repeat. The singular comes up once in each 2000, and the upper
  // half of the range needs a grouping separator.
  for (auto _ : state) benchmark::DoNotOptimize(held.filtersOn(n++ % 2000));
}

void RowHeld(benchmark::State& state) {
  const HeldFormatters held(kLocale);
  std::int64_t n = 0;
  for (auto _ : state) {
    // All four texts use the same n, which moves on only at the end of the row. The row thus
    // formats the same series of values as the single-text benchmarks.
    const TimePoint t = instant(n);
    benchmark::DoNotOptimize(held.date(t));
    benchmark::DoNotOptimize(held.time(t));
    benchmark::DoNotOptimize(held.decimal(1000 + 37 * n));
    benchmark::DoNotOptimize(held.filtersOn(n % 2000));
    ++n;
  }
  // One item is one row, so the reported items per second are rows per second.
  state.SetItemsProcessed(state.iterations());
}

void DateFresh(benchmark::State& state) {
  std::int64_t n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(freshDate(instant(n++), kLocale, "yMMMd"));
}

void DateKept(benchmark::State& state) {
  std::int64_t n = 0;
  // Nothing is called ahead of the loop, so whatever the helper sets up on its first call is part
  // of the measured time.
  for (auto _ : state)
    benchmark::DoNotOptimize(velmora::i18n::formatShortDateWithYear(instant(n++), kLocale));
}

void TimeFresh(benchmark::State& state) {
  std::int64_t n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(freshDate(instant(n++), kLocale, "Hm"));
}

void TimeKept(benchmark::State& state) {
  std::int64_t n = 0;
  // The true argument has to give the same 24-hour text as the "Hm" skeleton in TimeFresh and
  // TimeHeld, or the three times can't be compared.
  for (auto _ : state) benchmark::DoNotOptimize(velmora::i18n::formatTime(instant(n++), true, kLocale));
}

void NumberFresh(benchmark::State& state) {
  std::int64_t n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(freshDecimal(kLocale, 1000 + 37 * n++));
}

void NumberKept(benchmark::State& state) {
  std::int64_t n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(velmora::i18n::formatDecimal(kLocale, 1000 + 37 * n++));
}

void PluralMessageFresh(benchmark::State& state) {
  std::int64_t n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(freshFiltersOn(n++ % 2000));
}

void PluralMessageKept(benchmark::State& state) {
  // The catalog object is made once outside the timing; only its message call is measured.
  const velmora::AppLocalizationsEn catalog;
  std::int64_t n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(catalog.bottomBarFiltersOn(n++ % 2000));
}

// One row: all four texts.
void RowFresh(benchmark::State& state) {
  std::int64_t n = 0;
  for (auto _ : state) {
    const TimePoint t = instant(n);
    benchmark::DoNotOptimize(freshDate(t, kLocale, "yMMMd"));
    // Builds a second pattern generator and date format, sharing nothing with the date above.
    benchmark::DoNotOptimize(freshDate(t, kLocale, "Hm"));
    benchmark::DoNotOptimize(freshDecimal(kLocale, 1000 + 37 * n));
    benchmark::DoNotOptimize(freshFiltersOn(n % 2000));
    ++n;
  }
  state.SetItemsProcessed(state.iterations());
}

void RowKept(benchmark::State& state) {
  const velmora::AppLocalizationsEn catalog;
  std::int64_t n = 0;
  for (auto _ : state) {
    const TimePoint t = instant(n);
    benchmark::DoNotOptimize(velmora::i18n::formatShortDateWithYear(t, kLocale));
    benchmark::DoNotOptimize(velmora::i18n::formatTime(t, true, kLocale));
    benchmark::DoNotOptimize(velmora::i18n::formatDecimal(kLocale, 1000 + 37 * n));
    benchmark::DoNotOptimize(catalog.bottomBarFiltersOn(n % 2000));
    ++n;
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

// Benchmarks run in the order they are registered, so each text's three shapes are printed
// together: held, kept, fresh.
BENCHMARK(DateHeld);
BENCHMARK(DateKept);
BENCHMARK(DateFresh);
BENCHMARK(TimeHeld);
BENCHMARK(TimeKept);
BENCHMARK(TimeFresh);
BENCHMARK(NumberHeld);
BENCHMARK(NumberKept);
BENCHMARK(NumberFresh);
BENCHMARK(PluralMessageHeld);
BENCHMARK(PluralMessageKept);
BENCHMARK(PluralMessageFresh);
BENCHMARK(RowHeld);
BENCHMARK(RowKept);
BENCHMARK(RowFresh);
