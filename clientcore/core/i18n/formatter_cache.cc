#include "clientcore/core/i18n/formatter_cache.h"

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <string>

namespace velmora::i18n {

namespace {

icu::Locale icuLocale(std::string_view localeName) { return icu::Locale(std::string(localeName).c_str()); }

// One key space for every kind of formatter: the kind's letter, then the parts. The locale name carries its
// length, so that no name and skeleton run into another pair's.
std::string keyOf(char kind, std::string_view localeName, std::string_view skeleton = {}) {
  std::string key(1, kind);
  key += std::to_string(localeName.size());
  key += ':';
  key += localeName;
  key += skeleton;
  return key;
}

std::unique_ptr<icu::SimpleDateFormat> makeDateFormat(std::string_view localeName, std::string_view skeleton,
                                                      const icu::TimeZone& zone) {
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale locale = icuLocale(localeName);
  // ICU's date formats crash on a locale it could not read (a language subtag of a dozen letters, say),
  // where its number formats and plural rules take the root locale; dates take the root locale too.
  if (locale.isBogus()) locale = icu::Locale::getRoot();
  std::unique_ptr<icu::DateTimePatternGenerator> generator(
      icu::DateTimePatternGenerator::createInstance(locale, status));
  if (U_FAILURE(status)) return nullptr;
  const icu::UnicodeString pattern = generator->getBestPattern(
      icu::UnicodeString::fromUTF8(icu::StringPiece(skeleton.data(), static_cast<int32_t>(skeleton.size()))),
      status);
  if (U_FAILURE(status)) return nullptr;
  auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
  if (U_FAILURE(status)) return nullptr;
  format->adoptTimeZone(zone.clone());
  return format;
}

std::unique_ptr<icu::number::LocalizedNumberFormatter> makeDecimalFormat(std::string_view localeName) {
  return std::make_unique<icu::number::LocalizedNumberFormatter>(
      icu::number::NumberFormatter::withLocale(icuLocale(localeName)).grouping(UNUM_GROUPING_ON_ALIGNED));
}

std::unique_ptr<icu::PluralRules> makePluralRules(std::string_view localeName) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::PluralRules> rules(icu::PluralRules::forLocale(icuLocale(localeName), status));
  if (U_FAILURE(status)) return nullptr;
  return rules;
}

}  // namespace

FormatterCache::FormatterCache(std::size_t capacity) : formatters_(capacity) {}

FormatterCache::~FormatterCache() = default;

FormatterCache& FormatterCache::shared() {
  static FormatterCache cache;
  return cache;
}

void FormatterCache::followDefaultZone() {
  std::unique_ptr<icu::TimeZone> current(icu::TimeZone::createDefault());
  if (zone_ && *zone_ == *current) return;
  // Before the first date lookup nothing belongs to a zone yet.
  if (zone_) clear();
  zone_ = std::move(current);
}

const icu::SimpleDateFormat* FormatterCache::dateFormat(std::string_view localeName,
                                                        std::string_view skeleton) {
  followDefaultZone();
  Formatter& entry = formatters_.findOrMake(keyOf('d', localeName, skeleton), [&] {
    return Formatter(makeDateFormat(localeName, skeleton, *zone_));
  });
  return std::get<std::unique_ptr<icu::SimpleDateFormat>>(entry).get();
}

const icu::number::LocalizedNumberFormatter* FormatterCache::decimalFormat(std::string_view localeName) {
  Formatter& entry = formatters_.findOrMake(keyOf('n', localeName),
                                            [&] { return Formatter(makeDecimalFormat(localeName)); });
  return std::get<std::unique_ptr<icu::number::LocalizedNumberFormatter>>(entry).get();
}

const icu::PluralRules* FormatterCache::pluralRules(std::string_view localeName) {
  Formatter& entry =
      formatters_.findOrMake(keyOf('p', localeName), [&] { return Formatter(makePluralRules(localeName)); });
  return std::get<std::unique_ptr<icu::PluralRules>>(entry).get();
}

icu::Calendar* FormatterCache::calendar() {
  followDefaultZone();
  if (!calendar_) {
    UErrorCode status = U_ZERO_ERROR;
    calendar_.reset(icu::Calendar::createInstance(zone_->clone(), icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) calendar_.reset();
  }
  return calendar_.get();
}

void FormatterCache::clear() {
  formatters_.clear();
  calendar_.reset();
}

}  // namespace velmora::i18n
