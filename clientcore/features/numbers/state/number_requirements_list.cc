/*
 * Reads regulatory requirements from JSON and checks typed text against them. listFromJson() and
 * fromJson() share readRequirement(), which fills the fields and compiles the pattern;
 * acceptsText() later uses only those stored values. Lengths are counted in UTF-16 units by
 * utf16Length(). The scroll calculation at the end is independent of the rest.
 */
#include "clientcore/features/numbers/state/number_requirements_list.h"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/json/json_contract.h"
#include "engine/json/json_reader.h"

namespace velmora::numbers {
namespace {

constexpr std::string_view kInvalid = "Invalid number requirements";

std::int64_t wholeNumber(const engine::JsonReader& object, std::string_view key) {
  const std::optional<engine::JsonReader> found = object.optionalMember(key);
  if (!found) return 0;
  const nlohmann::json& value = found->raw();
  if (!value.is_number()) found->fail("expected a number");
  if (value.is_number_integer()) {
    // Unsigned values above the signed maximum are capped, as converting them would turn a huge
    // bound into a negative one, which acceptsText() treats as no bound.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::numeric_limits<std::int64_t>::max())
      return std::numeric_limits<std::int64_t>::max();
    return value.get<std::int64_t>();
  }
  // Fractions are cut toward zero, so 2.9 becomes 2 and -0.5 becomes 0. Non-finite values must be
  // sorted out before the clamp, which would let NaN through to the integer cast.
  const double number = std::trunc(value.get<double>());
  if (!std::isfinite(number)) return 0;
  // Lengths beyond these never matter: a text field holds far less.
  return static_cast<std::int64_t>(std::clamp(number, -1e15, 1e15));
}

NumberRequirement readRequirement(const engine::JsonReader& in) {
  requireJsonObject(in);
  NumberRequirement requirement;
  requirement.id = in.optionalOr<std::string>("id", "");
  requirement.name = in.optionalOr<std::string>("name", "");
  requirement.description = in.optionalOr<std::string>("description", "");
  requirement.example = in.optionalOr<std::string>("example", "");
  requirement.fieldType = in.optionalOr<std::string>("field_type", "");
  if (const std::optional<engine::JsonReader> criteria = in.optionalMember("acceptance_criteria")) {
    requireJsonObject(*criteria);
    requirement.regex = criteria->optionalOr<std::string>("regex", "");
    requirement.minLength = wholeNumber(*criteria, "min_length");
    requirement.maxLength = wholeNumber(*criteria, "max_length");
    if (const std::optional<engine::JsonReader> values = criteria->optionalMember("acceptable_values")) {
      for (const engine::JsonReader& value : values->elements()) {
        // Entries that are not strings are skipped, unlike a member of the wrong type, which fails
        // the read.
        if (value.raw().is_string()) requirement.acceptableValues.push_back(value.get<std::string>());
      }
    }
  }
  // Compiled even when the regex is empty, so that the pattern is set for every requirement read
  // here.
  requirement.pattern = RequirementPattern::compile(requirement.regex);
  return requirement;
}

}  // namespace

std::size_t utf16Length(std::string_view value) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const auto byte = static_cast<unsigned char>(value[i]);
    if ((byte & 0xC0) == 0x80) continue;  // continuation byte
    // A lead byte from 0xF0 starts a four-byte character, which takes a surrogate pair in UTF-16.
    // "aé😀" has 1 + 2 + 4 bytes and counts 1 + 1 + 2 = 4 units. The input is assumed to be valid
    // UTF-8.
    units += byte >= 0xF0 ? 2 : 1;
  }
  return units;
}

NumberRequirement NumberRequirement::fromJson(const nlohmann::json& json) {
  return readContract(kInvalid, [&] { return readRequirement(engine::JsonReader(json)); });
}

std::vector<NumberRequirement> NumberRequirement::listFromJson(const nlohmann::json& body) {
  return readContract(kInvalid, [&] {
    const engine::JsonReader in(body);
    requireJsonObject(in);
    std::vector<NumberRequirement> requirements;
    const std::optional<engine::JsonReader> list = in.optionalMember("requirements");
    if (!list) return requirements;
    for (const engine::JsonReader& item : list->elements()) {
      // This test has to precede readRequirement(), which throws for anything but an object.
      if (!item.isObject()) continue;
      NumberRequirement requirement = readRequirement(item);
      // The name is tested after the whole item was read, so a wrongly typed member fails the list
      // even in an item that would be dropped.
      if (!requirement.name.empty()) requirements.push_back(std::move(requirement));
    }
    return requirements;
  });
}

bool NumberRequirement::acceptsText(std::string_view value) const {
  if (value.empty()) return false;
  const std::size_t length = utf16Length(value);
  // The test for a positive bound also protects the cast: -1 would become an enormous size and
  // reject every text.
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
  // With viewport 800, card 200, inset 100 and card top 1000, the spare space is 500, so the
  // offset is 1000 - (100 + 50) = 850. If the card fits but the inset does not, the spare space
  // counts as 0 and only the inset is subtracted. A card near the start of the content can give a
  // negative offset.
  if (viewportHeight - cardHeight <= 0) return cardTop;
  return cardTop - (topInset + 0.1 * std::max(0.0, viewportHeight - cardHeight - topInset));
}

}  // namespace velmora::numbers
