/*
 * Looks up JSON members and reads them as typed values. The readers take the pointer that member
 * returns, null included, so lookups can be passed straight on. A missing key, a wrong type and a
 * value out of bounds all give nothing, and the caller cannot tell them apart.
 */
#include "clientcore/core/models/contract_values.h"

#include "clientcore/core/utils/utf16_text.h"

namespace velmora::contract {

// The pointer refers into `object`, so it must not outlive it or a change to it.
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
  // Compared while still unsigned, because a cast first would turn 18446744073709551615 into -1. A
  // negative maximum is ruled out separately, since its own cast would make it huge.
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
  if (!value || !value->is_string()) return std::nullopt;
  const std::string& content = value->get_ref<const std::string&>();
  // Length is counted in UTF-16 units, not bytes: an emoji of four UTF-8 bytes counts as two.
  const std::optional<std::size_t> units = utils::utf16Length(content);
  if (!units || *units < minUnits || *units > maxUnits) return std::nullopt;
  return content;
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

}  // namespace velmora::contract
