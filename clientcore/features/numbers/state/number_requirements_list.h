#pragma once

// NumberRequirement: one regulatory requirement of a country (a document, an address or a text value the
// carrier needs before its numbers can be rented), read from GET "/me/numbers/requirements". Its pattern is
// compiled once, here, so that checking a value on every keystroke never compiles it again.
//
// Reading rules: every member is optional (absent or null takes its default) and must have its type when
// present; a member of the wrong type fails the whole list (FormatError "Invalid number requirements"), so
// the screen shows its retry view instead of a form it cannot trust. Items of "requirements" that are not
// objects are skipped, and requirements with an empty name are dropped.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/features/numbers/state/number_requirements_pattern.h"

namespace velmora::numbers {

struct NumberRequirement {
  std::string id;
  std::string name;
  std::string description;
  std::string example;
  std::string fieldType;
  std::string regex;
  std::int64_t minLength = 0;
  std::int64_t maxLength = 0;
  std::vector<std::string> acceptableValues;
  // The compiled `regex` (always set by fromJson).
  std::shared_ptr<const RequirementPattern> pattern;

  static NumberRequirement fromJson(const nlohmann::json& json);
  // The body's "requirements" in the service's order.
  static std::vector<NumberRequirement> listFromJson(const nlohmann::json& body);

  bool isDocument() const { return fieldType == "document"; }
  bool isAddress() const { return fieldType == "address" || fieldType == "address_id"; }
  bool isText() const { return !isDocument() && !isAddress(); }

  // Whether the trimmed text `value` is a valid value of this text requirement: not empty, within the
  // lengths (UTF-16 code units, a bound of 0 meaning none), one of the acceptable values when there are any,
  // and matched by the pattern.
  bool acceptsText(std::string_view value) const;
};

// Where a requirement card that must be brought into view goes: the scroll offset that places the card's top
// `topInset + 0.1 * max(0, viewport - card - topInset)` below the viewport's top (a little below the top, so
// that what comes before it still shows), or at the very top when the card is as tall as the viewport or
// taller. `cardTop` is the card's top in the scrolled content; the caller keeps the offset in the content's
// bounds.
double requirementCardScrollOffset(double cardTop, double cardHeight, double viewportHeight, double topInset);

// Length of UTF-8 `text` in UTF-16 code units.
std::size_t utf16Length(std::string_view text);

}  // namespace velmora::numbers
