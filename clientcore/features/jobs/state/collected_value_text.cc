/*
 * Turns a JSON value into one line of text by a recursive walk, and picks out the analyses that
 * are JSON objects. textAt handles each kind of value and calls itself for the elements of a
 * container. A value without text gives none, which the level above skips. One depth constant
 * bounds both the walk and the parse.
 */
#include "clientcore/features/jobs/state/collected_value_text.h"

#include <unicode/numberformatter.h>

#include <cstdint>

#include "clientcore/core/i18n/formatter_cache.h"
#include "clientcore/core/i18n/message_runtime.h"
#include "clientcore/core/utils/text_trim.h"
#include "engine/json/bounded_parse.h"

namespace velmora::jobs {
namespace {

std::string formatNumber(double value, std::string_view localeTag) {
  const icu::number::LocalizedNumberFormatter* decimal =
      i18n::FormatterCache::shared().decimalFormat(localeTag);
  if (decimal) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::number::FormattedNumber formatted =
        decimal->precision(icu::number::Precision::maxFraction(3)).formatDouble(value, status);
    std::string out;
    if (U_SUCCESS(status)) formatted.toString(status).toUTF8String(out);
    if (U_SUCCESS(status) && !out.empty()) return out;
  }
  // Without a formatter, or when ICU reports an error, the number appears in its JSON form,
  // whatever the locale.
  nlohmann::json plain = value;
  return plain.dump();
}

std::optional<std::string> textAt(const nlohmann::json& value, std::string_view localeTag,
                                  const CollectedValueWords& words, int depth) {
  if (value.is_null()) return std::nullopt;
  if (value.is_boolean()) return value.get<bool>() ? words.yes : words.no;
  // Parsed integers from 0 up are unsigned and go to formatNumber instead; -3 is formatted here.
  if (value.is_number_integer() && !value.is_number_unsigned())
    return i18n::formatDecimal(localeTag, value.get<std::int64_t>());
  if (value.is_number()) return formatNumber(value.get<double>(), localeTag);
  if (value.is_string()) {
    std::string text = utils::trimmedCopy(value.get_ref<const std::string&>());
    if (text.empty()) return std::nullopt;
    return text;
  }
  if (value.is_array() || value.is_object()) {
    // The elements of a container stand one level deeper; past the bound they are not followed.
    if (depth >= kMaxCollectedValueDepth) return std::nullopt;
    std::string out;
    for (const auto& element : value) {
      // The outermost value has depth 0, so 16 nested containers are walked and a 17th gives none,
      // while its siblings stay.
      const std::optional<std::string> text = textAt(element, localeTag, words, depth + 1);
      if (!text) continue;
      // The separator depends on the text so far, not on the position, so skipped elements leave
      // no stray comma: [null,"a",[],2] gives "a, 2".
      if (!out.empty()) out += ", ";
      out += *text;
    }
    if (out.empty()) return std::nullopt;
    return out;
  }
  return value.dump();
}

}  // namespace

std::optional<std::string> collectedValueText(const nlohmann::json& value, std::string_view localeTag,
                                              const CollectedValueWords& words) {
  return textAt(value, localeTag, words, 0);
}

std::optional<nlohmann::json> jobAnalysisFindings(std::string_view analysis) {
  engine::BoundedJson<> read = engine::parseJsonWithin(analysis, kMaxCollectedValueDepth);
  // A list or a number that parses is no finding either: [1] gives none, just as prose does.
  if (read.outcome != engine::JsonParseOutcome::parsed || !read.value.is_object()) return std::nullopt;
  return std::move(read.value);
}

}  // namespace velmora::jobs
