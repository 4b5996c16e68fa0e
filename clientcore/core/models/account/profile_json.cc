#include "clientcore/core/models/account/profile_json.h"

#include <charconv>
#include <cmath>
#include <set>

#include "clientcore/core/i18n/supported_locales.h"
#include "clientcore/core/utils/text_trim.h"
#include "engine/json/json_number.h"

namespace velmora {

namespace profile_json {

namespace {

std::string asciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string asciiUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// A decimal integer with an optional sign and nothing else; nothing past the 64-bit range.
std::optional<std::int64_t> parseInteger(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  std::uint64_t magnitude = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  constexpr std::uint64_t kMaxPositive = static_cast<std::uint64_t>(INT64_MAX);
  if (negative) {
    if (magnitude > kMaxPositive + 1) return std::nullopt;
    return magnitude == kMaxPositive + 1 ? INT64_MIN : -static_cast<std::int64_t>(magnitude);
  }
  if (magnitude > kMaxPositive) return std::nullopt;
  return static_cast<std::int64_t>(magnitude);
}

// A finite decimal number: an optional sign, digits with an optional fraction, an optional exponent.
std::optional<double> parseDecimal(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() ||
      !(text.front() == '-' || text.front() == '.' || (text.front() >= '0' && text.front() <= '9')))
    return std::nullopt;
  double value = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<std::string> textForm(const nlohmann::json& value) {
  if (value.is_null()) return std::nullopt;
  if (value.is_string()) return value.get<std::string>();
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

const nlohmann::json* field(const nlohmann::json& map, std::string_view key, Key fallback) {
  if (!map.is_object()) return nullptr;
  const auto lookup = [&map](std::string_view name) -> const nlohmann::json* {
    const auto found = map.find(name);
    return found == map.end() || found->is_null() ? nullptr : &*found;
  };
  const nlohmann::json* value = lookup(key);
  if (!value && fallback) value = lookup(*fallback);
  return value;
}

bool boolField(const nlohmann::json& map, std::string_view key, Key snakeKey, bool defaultValue) {
  const nlohmann::json* value = field(map, key, snakeKey);
  if (!value) return defaultValue;
  if (value->is_boolean()) return value->get<bool>();
  if (value->is_number()) return value->get<double>() != 0.0;
  if (value->is_string()) {
    const std::string text = asciiLower(value->get_ref<const std::string&>());
    if (text == "true" || text == "1" || text == "yes") return true;
    if (text == "false" || text == "0" || text == "no") return false;
  }
  return defaultValue;
}

std::int64_t intField(const nlohmann::json& map, std::string_view key, Key snakeKey,
                      std::int64_t defaultValue) {
  const nlohmann::json* value = field(map, key, snakeKey);
  if (!value) return defaultValue;
  if (value->is_number()) return engine::truncatedInRange<std::int64_t>(*value).value_or(defaultValue);
  if (value->is_string())
    return parseInteger(utils::trimWhiteSpace(value->get_ref<const std::string&>())).value_or(defaultValue);
  return defaultValue;
}

std::string stringField(const nlohmann::json& map, std::string_view key, Key snakeKey,
                        std::string defaultValue) {
  const nlohmann::json* value = field(map, key, snakeKey);
  if (!value) return defaultValue;
  std::optional<std::string> text = textForm(*value);
  return text && !text->empty() ? std::move(*text) : std::move(defaultValue);
}

std::optional<std::string> optionalStringField(const nlohmann::json& map, std::string_view key) {
  const nlohmann::json* value = field(map, key);
  if (!value) return std::nullopt;
  std::optional<std::string> text = textForm(*value);
  if (text && text->empty()) return std::nullopt;
  return text;
}

double doubleField(const nlohmann::json& map, std::string_view key, Key fallback) {
  const nlohmann::json* value = field(map, key, fallback);
  if (!value) return 0;
  if (value->is_number()) return value->get<double>();
  if (value->is_string())
    return parseDecimal(utils::trimWhiteSpace(value->get_ref<const std::string&>())).value_or(0);
  return 0;
}

std::optional<utils::UtcInstant> dateTimeField(const nlohmann::json& map, std::string_view key) {
  const nlohmann::json* value = field(map, key);
  if (!value || !value->is_string()) return std::nullopt;
  const std::string& text = value->get_ref<const std::string&>();
  if (text.empty()) return std::nullopt;
  return utils::parseDateTime(text);
}

std::map<std::string, std::string> stringMapField(const nlohmann::json& value) {
  std::map<std::string, std::string> out;
  if (!value.is_object()) return out;
  for (const auto& [name, entry] : value.items()) {
    if (entry.is_string() && !entry.get_ref<const std::string&>().empty())
      out.emplace(name, entry.get<std::string>());
  }
  return out;
}

std::vector<VelmoraCapability> capabilitiesField(const nlohmann::json& map) {
  std::vector<VelmoraCapability> out;
  const nlohmann::json* list = field(map, "preferred_capabilities");
  if (!list || !list->is_array()) return out;
  for (const nlohmann::json& element : *list) {
    if (!element.is_string()) continue;
    const std::optional<VelmoraCapability> capability = VelmoraCapability::fromId(element.get<std::string>());
    if (!capability) continue;
    bool seen = false;
    for (const VelmoraCapability& earlier : out) seen = seen || earlier == *capability;
    if (!seen) out.push_back(*capability);
  }
  return out;
}

const nlohmann::json* jsonMap(const nlohmann::json& value) { return value.is_object() ? &value : nullptr; }

std::optional<i18n::Locale> supportedLocaleForTag(const std::optional<std::string>& tag) {
  std::vector<std::string_view> parts;
  std::string_view rest = utils::trimWhiteSpace(tag ? std::string_view(*tag) : std::string_view());
  while (!rest.empty()) {
    const std::size_t cut = rest.find_first_of("-_");
    const std::string_view part = rest.substr(0, cut);
    if (!part.empty()) parts.push_back(part);
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }
  if (parts.empty()) return std::nullopt;

  i18n::Locale wanted{asciiLower(parts.front()), std::nullopt, std::nullopt};
  for (std::size_t i = 1; i < parts.size(); ++i) {
    const std::string_view part = parts[i];
    if (part.size() == 4 && !wanted.script && !wanted.region) {
      wanted.script = asciiUpper(part.substr(0, 1)) + asciiLower(part.substr(1));
    } else if ((part.size() == 2 || part.size() == 3) && !wanted.region) {
      wanted.region = asciiUpper(part);
    }
  }
  i18n::Locale nearest = i18n::nearestSupportedLocale(wanted);
  if (i18n::canonicalLanguage(nearest.language) != i18n::canonicalLanguage(wanted.language))
    return std::nullopt;
  return nearest;
}

}  // namespace profile_json

std::vector<nlohmann::json> profileJsonMapList(const nlohmann::json& value) {
  std::vector<nlohmann::json> out;
  if (value.is_array()) {
    for (const nlohmann::json& element : value) {
      if (const nlohmann::json* map = profile_json::jsonMap(element)) out.push_back(*map);
    }
  } else if (value.is_object()) {
    for (const auto& [group, element] : value.items()) {
      const nlohmann::json* map = profile_json::jsonMap(element);
      if (!map) continue;
      nlohmann::json entry = *map;
      if (!entry.contains("group")) entry["group"] = group;
      out.push_back(std::move(entry));
    }
  }
  return out;
}

}  // namespace velmora
