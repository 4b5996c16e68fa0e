/*
 * Turns one JSON value into an optional C++ value, and gives nothing when the value does not fit.
 * The overloads that take a key first look the member up through `member` and then hand the
 * pointer to the overload for a value, so a missing member arrives there as a null pointer. No
 * state is kept between calls, and results are copies except for the pointer from `member`, which
 * points into the caller's document.
 */
#include "clientcore/core/models/billing/lenient_json.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace velmora::lenient_json {

namespace {

// Strips spaces, sign and prefix in that order, then parses what is left as unsigned digits and
// puts the sign back. " -0x10 " gives -16, while "- 5", "+-5" and "12.5" give nothing.
std::optional<std::int64_t> parseIntegerLiteral(std::string_view literal) {
  while (!literal.empty() && std::isspace(static_cast<unsigned char>(literal.front())))
    literal.remove_prefix(1);
  while (!literal.empty() && std::isspace(static_cast<unsigned char>(literal.back())))
    literal.remove_suffix(1);
  bool negative = false;
  if (!literal.empty() && (literal.front() == '+' || literal.front() == '-')) {
    negative = literal.front() == '-';
    literal.remove_prefix(1);
  }
  int base = 10;
  // More than two characters are needed, so a bare "0x" stays decimal and fails below, where
  // parsing stops at the "x".
  if (literal.size() > 2 && literal[0] == '0' && (literal[1] == 'x' || literal[1] == 'X')) {
    base = 16;
    literal.remove_prefix(2);
  }
  if (literal.empty()) return std::nullopt;
  // Parsed as a magnitude, so that the most negative value is read as well.
  std::uint64_t magnitude = 0;
  const auto [end, error] = std::from_chars(literal.data(), literal.data() + literal.size(), magnitude, base);
  // The end check refuses trailing text: "12abc" parses as 12 but stops early. The error check
  // covers a magnitude beyond 64 bits and text that starts with no digit.
  if (error != std::errc() || end != literal.data() + literal.size()) return std::nullopt;
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (!negative) {
    if (magnitude > kMax) return std::nullopt;
    return static_cast<std::int64_t>(magnitude);
  }
  // A negative number may reach 2^63, one more than a positive one. That single magnitude is
  // answered with the minimum directly, because 2^63 does not fit the signed type and so cannot be
  // cast and then negated.
  if (magnitude > kMax + 1) return std::nullopt;
  return magnitude == kMax + 1 ? std::numeric_limits<std::int64_t>::min()
                               : -static_cast<std::int64_t>(magnitude);
}

}  // namespace

// The pointer is valid only while `object` lives and is not changed in a way that moves or removes
// the member.
const nlohmann::json* member(const nlohmann::json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

// An empty string counts as absent, so callers need no separate check for it.
std::optional<std::string> text(const nlohmann::json* value) {
  if (!value || !value->is_string()) return std::nullopt;
  const auto& string = value->get_ref<const std::string&>();
  if (string.empty()) return std::nullopt;
  return string;
}

std::optional<std::string> text(const nlohmann::json& object, std::string_view key) {
  return text(member(object, key));
}

std::optional<std::int64_t> integer(const nlohmann::json* value) {
  if (!value) return std::nullopt;
  // Must come before the signed test, because the library's `is_number_integer` is also true for
  // unsigned values; a number above the signed maximum would then be converted instead of refused.
  if (value->is_number_unsigned()) {
    const auto n = value->get<std::uint64_t>();
    if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(n);
  }
  if (value->is_number_integer()) return value->get<std::int64_t>();
  if (value->is_number_float()) {
    const double n = value->get<double>();
    // 2^63 is the first double past the range; the lowest value, -2^63, is exact.
    if (!std::isfinite(n) || std::floor(n) != n || n < -9223372036854775808.0 || n >= 9223372036854775808.0) {
      return std::nullopt;
    }
    // The cast is exact here, since fractions, infinities, NaN and values out of range have been
    // turned away: 3.0 gives 3, 3.5 gives nothing.
    return static_cast<std::int64_t>(n);
  }
  if (value->is_string()) return parseIntegerLiteral(value->get_ref<const std::string&>());
  return std::nullopt;
}

std::optional<std::int64_t> integer(const nlohmann::json& object, std::string_view key) {
  return integer(member(object, key));
}

std::optional<bool> boolean(const nlohmann::json* value) {
  if (!value) return std::nullopt;
  if (value->is_boolean()) return value->get<bool>();
  if (!value->is_string()) return std::nullopt;
  std::string lower = value->get<std::string>();
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "true") return true;
  if (lower == "false") return false;
  return std::nullopt;
}

std::optional<bool> boolean(const nlohmann::json& object, std::string_view key) {
  return boolean(member(object, key));
}

std::optional<nlohmann::json> object(const nlohmann::json& object, std::string_view key) {
  const nlohmann::json* value = member(object, key);
  if (!value || !value->is_object()) return std::nullopt;
  return *value;
}

std::vector<nlohmann::json> objectList(const nlohmann::json& object, std::string_view key) {
  std::vector<nlohmann::json> items;
  const nlohmann::json* value = member(object, key);
  if (!value || !value->is_array()) return items;
  // Elements are copied, so the list stays usable after the answer is gone.
  for (const nlohmann::json& element : *value) {
    if (element.is_object()) items.push_back(element);
  }
  return items;
}

}  // namespace velmora::lenient_json
