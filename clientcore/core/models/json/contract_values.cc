/*
 * Answers questions about single JSON values and short texts, so that record readers can check a
 * member without handling exceptions. A reader usually takes a pointer from the member lookup and
 * hands it to one of the value checks; a null pointer is accepted there and gives nothing, so an
 * absent member and a broken rule look the same to the caller. The three bounded-text checks share
 * one routine and differ just in how they count. No state is kept between calls.
 */
#include "clientcore/core/models/json/contract_values.h"

#include "clientcore/core/utils/utf16_text.h"

namespace velmora::contract {

namespace {

bool isAsciiAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The text of `value` when it is a JSON string whose length, as `measure` counts it, lies in [minimum,
// maximum]. `measure` gives nothing for text it cannot count.
template <typename Measure>
std::optional<std::string> measuredText(const nlohmann::json* value, std::size_t minimum, std::size_t maximum,
                                        Measure measure) {
  if (!value || !value->is_string()) return std::nullopt;
  const std::string& content = value->get_ref<const std::string&>();
  const std::optional<std::size_t> length = measure(content);
  // Both bounds are inclusive, and uncountable text is refused before the length is read.
  if (!length || *length < minimum || *length > maximum) return std::nullopt;
  return content;
}

}  // namespace

const nlohmann::json* member(const nlohmann::json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  // A key holding JSON null is found too and gives a non-null pointer. The pointer refers into
  // `object`, so it must not outlive it or a change to it.
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

std::optional<std::int64_t> integerIn(const nlohmann::json* value, std::int64_t minimum,
                                      std::int64_t maximum) {
  // nlohmann keeps a number written with a fraction or an exponent as a double, whatever its value, and one
  // written as digits alone as an integer; a double that happens to be integral is therefore no integer.
  if (!value || !value->is_number_integer()) return std::nullopt;
  if (value->is_number_unsigned()) {
    const auto number = value->get<std::uint64_t>();
    // A negative maximum must be ruled out first: cast to unsigned, -1 would become
    // 18446744073709551615 and let every number through.
    if (maximum < 0 || number > static_cast<std::uint64_t>(maximum)) return std::nullopt;
    const auto signedNumber = static_cast<std::int64_t>(number);
    // Compared after the cast because the minimum may be negative; the check above keeps the cast
    // from overflowing.
    if (signedNumber < minimum) return std::nullopt;
    return signedNumber;
  }
  const auto number = value->get<std::int64_t>();
  if (number < minimum || number > maximum) return std::nullopt;
  return number;
}

// A character outside the Basic Multilingual Plane counts as 2 here, as 1 in textOfCharacters and
// as 4 in textOfBytes.
std::optional<std::string> textOfLength(const nlohmann::json* value, std::size_t minUnits,
                                        std::size_t maxUnits) {
  return measuredText(value, minUnits, maxUnits, utils::utf16Length);
}

std::optional<std::string> textOfCharacters(const nlohmann::json* value, std::size_t minCharacters,
                                            std::size_t maxCharacters) {
  return measuredText(value, minCharacters, maxCharacters, utils::characterCount);
}

std::optional<std::string> textOfBytes(const nlohmann::json* value, std::size_t minBytes,
                                       std::size_t maxBytes) {
  return measuredText(value, minBytes, maxBytes,
                      [](std::string_view content) -> std::optional<std::size_t> { return content.size(); });
}

std::optional<bool> boolean(const nlohmann::json* value) {
  if (!value || !value->is_boolean()) return std::nullopt;
  return value->get<bool>();
}

std::optional<std::string> text(const nlohmann::json* value) {
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

std::optional<utils::UtcInstant> instant(const nlohmann::json* value) {
  // Numbers stop here, so Unix seconds give no instant.
  if (!value || !value->is_string()) return std::nullopt;
  return utils::parseUtcInstant(value->get_ref<const std::string&>());
}

bool isWordOf(std::string_view text, std::size_t minLength, std::size_t maxLength,
              std::string_view punctuation) {
  if (text.size() < minLength || text.size() > maxLength) return false;
  for (const char c : text) {
    // Bytes of non-ASCII characters fail unless `punctuation` holds them.
    if (!isAsciiAlnum(c) && punctuation.find(c) == std::string_view::npos) return false;
  }
  return true;
}

bool isLowerCaseCode(std::string_view text, std::size_t maxTail) {
  // The extra 1 is the leading letter: with maxTail 3, "ab_1" passes and "ab_12" does not. The
  // empty test must precede text[0].
  if (text.empty() || text.size() > maxTail + 1 || !(text[0] >= 'a' && text[0] <= 'z')) return false;
  for (const char c : text.substr(1)) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

}  // namespace velmora::contract
