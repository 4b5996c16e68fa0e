#include "clientcore/core/models/contract_values.h"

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
  if (!length || *length < minimum || *length > maximum) return std::nullopt;
  return content;
}

// The Unicode code point that starts at `text[at]` when it is one of the white-space characters, with its
// length in bytes; 0 otherwise.
std::size_t whiteSpaceAt(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char first = byte(at);
  if (first == ' ' || (first >= '\t' && first <= '\r')) return 1;
  if (first == 0xc2 && at + 1 < text.size() && (byte(at + 1) == 0x85 || byte(at + 1) == 0xa0)) return 2;
  if (at + 2 >= text.size()) return 0;
  const unsigned second = byte(at + 1);
  const unsigned third = byte(at + 2);
  if (first == 0xe1 && second == 0x9a && third == 0x80) return 3;  // U+1680
  if (first == 0xe2 && second == 0x80 &&
      ((third >= 0x80 && third <= 0x8a) || third == 0xa8 || third == 0xa9 || third == 0xaf)) {
    return 3;  // U+2000..U+200A, U+2028, U+2029, U+202F
  }
  if (first == 0xe2 && second == 0x81 && third == 0x9f) return 3;  // U+205F
  if (first == 0xe3 && second == 0x80 && third == 0x80) return 3;  // U+3000
  if (first == 0xef && second == 0xbb && third == 0xbf) return 3;  // U+FEFF
  return 0;
}

}  // namespace

const nlohmann::json* member(const nlohmann::json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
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
    if (maximum < 0 || number > static_cast<std::uint64_t>(maximum)) return std::nullopt;
    const auto signedNumber = static_cast<std::int64_t>(number);
    if (signedNumber < minimum) return std::nullopt;
    return signedNumber;
  }
  const auto number = value->get<std::int64_t>();
  if (number < minimum || number > maximum) return std::nullopt;
  return number;
}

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
  if (!value || !value->is_string()) return std::nullopt;
  return utils::parseUtcInstant(value->get_ref<const std::string&>());
}

bool isWordOf(std::string_view text, std::size_t minLength, std::size_t maxLength,
              std::string_view punctuation) {
  if (text.size() < minLength || text.size() > maxLength) return false;
  for (const char c : text) {
    if (!isAsciiAlnum(c) && punctuation.find(c) == std::string_view::npos) return false;
  }
  return true;
}

bool isLowerCaseCode(std::string_view text, std::size_t maxTail) {
  if (text.empty() || text.size() > maxTail + 1 || !(text[0] >= 'a' && text[0] <= 'z')) return false;
  for (const char c : text.substr(1)) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

std::string_view trimWhiteSpace(std::string_view text) {
  while (!text.empty()) {
    const std::size_t length = whiteSpaceAt(text, 0);
    if (length == 0) break;
    text.remove_prefix(length);
  }
  while (!text.empty()) {
    // The last character starts at the last byte that is not a UTF-8 continuation byte.
    std::size_t start = text.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xc0) == 0x80) --start;
    const std::size_t length = whiteSpaceAt(text, start);
    if (length == 0 || start + length != text.size()) break;
    text.remove_suffix(length);
  }
  return text;
}

}  // namespace velmora::contract
