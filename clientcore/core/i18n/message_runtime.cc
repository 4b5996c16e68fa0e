/*
 * Picks plural and select forms and writes integers for the generated catalogs. Plural choice has
 * two steps: the counts 0, 1 and 2 are first tried against the forms the message has, then ICU's
 * keyword for the count becomes a PluralForm and is narrowed to a form that is present. Rules and
 * number formats come from the shared FormatterCache; the select and locale name functions are
 * plain string work.
 */
#include "clientcore/core/i18n/message_runtime.h"

#include <unicode/numberformatter.h>
#include <unicode/plurrule.h>
#include <unicode/unistr.h>

#include <string>

#include "clientcore/core/i18n/formatter_cache.h"

namespace velmora::i18n {

namespace {

PluralForm formOfKeyword(const icu::UnicodeString& keyword) {
  if (keyword == UNICODE_STRING_SIMPLE("zero")) return PluralForm::zero;
  if (keyword == UNICODE_STRING_SIMPLE("one")) return PluralForm::one;
  if (keyword == UNICODE_STRING_SIMPLE("two")) return PluralForm::two;
  if (keyword == UNICODE_STRING_SIMPLE("few")) return PluralForm::few;
  if (keyword == UNICODE_STRING_SIMPLE("many")) return PluralForm::many;
  return PluralForm::other;
}

bool has(unsigned forms, PluralForm form) { return (forms & pluralFormBit(form)) != 0; }

}  // namespace

PluralForm pluralCategory(std::string_view localeName, std::int64_t count) {
  const icu::PluralRules* rules = FormatterCache::shared().pluralRules(localeName);
  // Without rules the answer is the one form every plural message has.
  if (!rules) return PluralForm::other;
  // PluralRules::select takes a double; every count of the catalogs is far inside its exact range, and the
  // rules of whole numbers only look at the integer digits, which a double keeps up to 2^53.
  return formOfKeyword(rules->select(static_cast<double>(count)));
}

PluralForm choosePluralForm(std::string_view localeName, std::int64_t count, unsigned formsPresent) {
  // The exact forms come before the locale's rules: English puts 0 in "other", yet a message with
  // a zero form shows that form for 0.
  if (count == 0 && has(formsPresent, PluralForm::zero)) return PluralForm::zero;
  if (count == 1 && has(formsPresent, PluralForm::one)) return PluralForm::one;
  if (count == 2 && has(formsPresent, PluralForm::two)) return PluralForm::two;
  switch (pluralCategory(localeName, count)) {
    case PluralForm::zero:
      return has(formsPresent, PluralForm::zero) ? PluralForm::zero : PluralForm::other;
    case PluralForm::one:
      return has(formsPresent, PluralForm::one) ? PluralForm::one : PluralForm::other;
    case PluralForm::two:
      // Reached with the two form present when the count is not 2 itself: Slovenian puts 102 in
      // "two".
      if (has(formsPresent, PluralForm::two)) return PluralForm::two;
      return has(formsPresent, PluralForm::few) ? PluralForm::few : PluralForm::other;
    case PluralForm::few:
      return has(formsPresent, PluralForm::few) ? PluralForm::few : PluralForm::other;
    case PluralForm::many:
      return has(formsPresent, PluralForm::many) ? PluralForm::many : PluralForm::other;
    case PluralForm::other:
      break;
  }
  return PluralForm::other;
}

int chooseSelectCase(std::string_view choice, std::span<const std::string_view> cases) {
  for (std::size_t i = 0; i < cases.size(); ++i) {
    if (cases[i] == choice) return static_cast<int>(i);
  }
  // Tried only after no case equals the whole text: "CallState.ended" against "busy" and "ended"
  // gives 1.
  const auto dot = choice.rfind('.');
  if (dot != std::string_view::npos) {
    const std::string_view tail = choice.substr(dot + 1);
    for (std::size_t i = 0; i < cases.size(); ++i) {
      if (cases[i] == tail) return static_cast<int>(i);
    }
  }
  return -1;
}

std::string formatDecimal(std::string_view localeName, std::int64_t value) {
  // The cache's decimal format groups from four digits on, also where CLDR asks for a minimum of two
  // grouping digits (es, pl): counts in messages read "1.000" there as everywhere else.
  const icu::number::LocalizedNumberFormatter* formatter = FormatterCache::shared().decimalFormat(localeName);
  // One status serves both calls, since ICU does nothing once it holds a failure; the number is
  // then written with plain ungrouped digits.
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeString formatted = formatter->formatInt(value, status).toString(status);
  if (U_FAILURE(status)) return std::to_string(value);
  std::string out;
  formatted.toUTF8String(out);
  return out;
}

std::string canonicalCatalogLocaleName(std::string_view name) {
  // From here on the name has at least five characters, so reading positions 2 and 3 below stays
  // in range.
  if (name.size() <= 4) return std::string(name);
  std::size_t separator = std::string_view::npos;
  for (const std::size_t at : {std::size_t{2}, std::size_t{3}}) {
    if (name[at] == '-' || name[at] == '_') {
      separator = at;
      break;
    }
  }
  if (separator == std::string_view::npos) return std::string(name);
  // Everything after the first separator counts as the region, so "zh-Hans-CN" gives "zh_Hans-CN":
  // four or more characters keep their case and any later separator.
  std::string region(name.substr(separator + 1));
  if (region.size() < 4) {
    for (char& c : region) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return std::string(name.substr(0, separator)) + "_" + region;
}

}  // namespace velmora::i18n
