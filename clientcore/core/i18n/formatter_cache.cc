#include "clientcore/core/i18n/formatter_cache.h"

#include <unicode/dcfmtsym.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <optional>
#include <string>

namespace velmora::i18n {

namespace {

icu::Locale icuLocale(std::string_view localeName) { return icu::Locale(std::string(localeName).c_str()); }

// One key space for every kind of entry: the kind's letter, then the parts. The locale name carries its
// length, so that no name and skeleton run into another pair's.
std::string keyOf(char kind, std::string_view localeName, std::string_view skeleton = {}) {
  std::string key(1, kind);
  key += std::to_string(localeName.size());
  key += ':';
  key += localeName;
  key += skeleton;
  return key;
}

// ICU's date formats crash on a locale it could not read (a language subtag of a dozen letters, say), where
// its number formats and plural rules take the root locale; dates take the root locale too.
icu::Locale dateLocale(std::string_view localeName) {
  const icu::Locale locale = icuLocale(localeName);
  return locale.isBogus() ? icu::Locale::getRoot() : locale;
}

// The locale's best pattern for the skeleton; a bogus string when ICU has none.
icu::UnicodeString makeBestPattern(std::string_view localeName, std::string_view skeleton) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::DateTimePatternGenerator> generator(
      icu::DateTimePatternGenerator::createInstance(dateLocale(localeName), status));
  icu::UnicodeString pattern;
  if (U_SUCCESS(status)) {
    pattern = generator->getBestPattern(icu::UnicodeString::fromUTF8(icu::StringPiece(
                                            skeleton.data(), static_cast<int32_t>(skeleton.size()))),
                                        status);
  }
  if (U_FAILURE(status)) pattern.setToBogus();
  return pattern;
}

std::unique_ptr<icu::SimpleDateFormat> makeDateFormat(std::string_view localeName,
                                                      const icu::UnicodeString& pattern,
                                                      const icu::TimeZone& zone) {
  UErrorCode status = U_ZERO_ERROR;
  auto format = std::make_unique<icu::SimpleDateFormat>(pattern, dateLocale(localeName), status);
  if (U_FAILURE(status)) return nullptr;
  format->adoptTimeZone(zone.clone());
  return format;
}

// Numbers are written in ASCII digits in every language, as the catalogs' own texts write them: Arabic's
// default numbering system (Arabic-Indic digits) would put other digits into a count than the sentence
// around it holds. A name that asks for a numbering system itself ("ar@numbers=arab") keeps it.
icu::Locale numberLocale(std::string_view localeName) {
  icu::Locale locale = icuLocale(localeName);
  UErrorCode status = U_ZERO_ERROR;
  char numbers[ULOC_KEYWORDS_CAPACITY] = {};
  locale.getKeywordValue("numbers", numbers, sizeof numbers, status);
  if (U_SUCCESS(status) && numbers[0] == '\0' && !locale.isBogus()) {
    status = U_ZERO_ERROR;
    locale.setKeywordValue("numbers", "latn", status);
  }
  return locale;
}

// The locale's number symbols with a minus sign that carries no direction mark: Arabic's is a left-to-right
// mark and "-", and a count inside a sentence holds no direction controls (the text around it decides its
// direction, or a screen isolates it).
std::optional<icu::DecimalFormatSymbols> numberSymbols(const icu::Locale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  icu::DecimalFormatSymbols symbols(locale, status);
  if (U_FAILURE(status)) return std::nullopt;
  icu::UnicodeString minus = symbols.getSymbol(icu::DecimalFormatSymbols::kMinusSignSymbol);
  for (const char16_t mark : {u'\u200E', u'\u200F', u'\u061C'})
    minus.findAndReplace(icu::UnicodeString(mark), {});
  symbols.setSymbol(icu::DecimalFormatSymbols::kMinusSignSymbol, minus);
  return symbols;
}

std::unique_ptr<icu::number::LocalizedNumberFormatter> makeDecimalFormat(std::string_view localeName) {
  const icu::Locale locale = numberLocale(localeName);
  icu::number::UnlocalizedNumberFormatter format =
      icu::number::NumberFormatter::with().grouping(UNUM_GROUPING_ON_ALIGNED);
  if (std::optional<icu::DecimalFormatSymbols> symbols = numberSymbols(locale))
    format = format.symbols(*symbols);
  return std::make_unique<icu::number::LocalizedNumberFormatter>(format.locale(locale));
}

std::unique_ptr<icu::PluralRules> makePluralRules(std::string_view localeName) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::PluralRules> rules(icu::PluralRules::forLocale(icuLocale(localeName), status));
  if (U_FAILURE(status)) return nullptr;
  return rules;
}

}  // namespace

FormatterCache::FormatterCache(std::size_t capacity) : entries_(capacity) {}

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
  // A copy, since the lookup of the format below may drop the pattern's entry from a small cache.
  const icu::UnicodeString pattern = std::get<icu::UnicodeString>(entries_.findOrMake(
      keyOf('s', localeName, skeleton), [&] { return Entry(makeBestPattern(localeName, skeleton)); }));
  if (pattern.isBogus()) return nullptr;
  icu::SimpleDateFormat* format =
      std::get<std::unique_ptr<icu::SimpleDateFormat>>(entries_.findOrMake(keyOf('f', localeName), [&] {
        return Entry(makeDateFormat(localeName, pattern, *zone_));
      })).get();
  if (!format) return nullptr;
  icu::UnicodeString current;
  if (format->toPattern(current) != pattern) format->applyPattern(pattern);
  return format;
}

const icu::number::LocalizedNumberFormatter* FormatterCache::decimalFormat(std::string_view localeName) {
  Entry& entry =
      entries_.findOrMake(keyOf('n', localeName), [&] { return Entry(makeDecimalFormat(localeName)); });
  return std::get<std::unique_ptr<icu::number::LocalizedNumberFormatter>>(entry).get();
}

const icu::PluralRules* FormatterCache::pluralRules(std::string_view localeName) {
  Entry& entry =
      entries_.findOrMake(keyOf('r', localeName), [&] { return Entry(makePluralRules(localeName)); });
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
  entries_.clear();
  calendar_.reset();
}

}  // namespace velmora::i18n
