#include "clientcore/features/numbers/state/number_requirements_list.h"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "clientcore/core/errors/contract_errors.h"

namespace velmora::numbers {
namespace {

[[noreturn]] void invalid() { throw FormatError("Invalid number requirements"); }

const nlohmann::json* member(const nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return nullptr;
  return &*found;
}

std::string text(const nlohmann::json& object, const char* key) {
  const nlohmann::json* value = member(object, key);
  if (!value) return "";
  if (!value->is_string()) invalid();
  return value->get<std::string>();
}

std::int64_t wholeNumber(const nlohmann::json& object, const char* key) {
  const nlohmann::json* value = member(object, key);
  if (!value) return 0;
  if (!value->is_number()) invalid();
  if (value->is_number_integer()) {
    if (value->is_number_unsigned() && value->get<std::uint64_t>() > std::numeric_limits<std::int64_t>::max())
      return std::numeric_limits<std::int64_t>::max();
    return value->get<std::int64_t>();
  }
  const double number = std::trunc(value->get<double>());
  if (!std::isfinite(number)) return 0;
  // Lengths beyond these never matter: a text field holds far less.
  return static_cast<std::int64_t>(std::clamp(number, -1e15, 1e15));
}

}  // namespace

std::size_t utf16Length(std::string_view value) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const auto byte = static_cast<unsigned char>(value[i]);
    if ((byte & 0xC0) == 0x80) continue;  // continuation byte
    units += byte >= 0xF0 ? 2 : 1;
  }
  return units;
}

NumberRequirement NumberRequirement::fromJson(const nlohmann::json& json) {
  if (!json.is_object()) invalid();
  NumberRequirement requirement;
  requirement.id = text(json, "id");
  requirement.name = text(json, "name");
  requirement.description = text(json, "description");
  requirement.example = text(json, "example");
  requirement.fieldType = text(json, "field_type");
  if (const nlohmann::json* criteria = member(json, "acceptance_criteria")) {
    if (!criteria->is_object()) invalid();
    requirement.regex = text(*criteria, "regex");
    requirement.minLength = wholeNumber(*criteria, "min_length");
    requirement.maxLength = wholeNumber(*criteria, "max_length");
    if (const nlohmann::json* values = member(*criteria, "acceptable_values")) {
      if (!values->is_array()) invalid();
      for (const nlohmann::json& value : *values) {
        if (value.is_string()) requirement.acceptableValues.push_back(value.get<std::string>());
      }
    }
  }
  requirement.pattern = RequirementPattern::compile(requirement.regex);
  return requirement;
}

std::vector<NumberRequirement> NumberRequirement::listFromJson(const nlohmann::json& body) {
  if (!body.is_object()) invalid();
  std::vector<NumberRequirement> requirements;
  const nlohmann::json* list = member(body, "requirements");
  if (!list) return requirements;
  if (!list->is_array()) invalid();
  for (const nlohmann::json& item : *list) {
    if (!item.is_object()) continue;
    NumberRequirement requirement = fromJson(item);
    if (!requirement.name.empty()) requirements.push_back(std::move(requirement));
  }
  return requirements;
}

bool NumberRequirement::acceptsText(std::string_view value) const {
  if (value.empty()) return false;
  const std::size_t length = utf16Length(value);
  if (minLength > 0 && length < static_cast<std::size_t>(minLength)) return false;
  if (maxLength > 0 && length > static_cast<std::size_t>(maxLength)) return false;
  if (!acceptableValues.empty() &&
      std::find(acceptableValues.begin(), acceptableValues.end(), value) == acceptableValues.end()) {
    return false;
  }
  if (!regex.empty() && pattern && !pattern->satisfiedBy(value)) return false;
  return true;
}

double requirementCardScrollOffset(double cardTop, double cardHeight, double viewportHeight,
                                   double topInset) {
  if (viewportHeight - cardHeight <= 0) return cardTop;
  return cardTop - (topInset + 0.1 * std::max(0.0, viewportHeight - cardHeight - topInset));
}

}  // namespace velmora::numbers
