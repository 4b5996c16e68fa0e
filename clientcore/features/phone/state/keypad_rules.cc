/*
 * Builds the dial string one key at a time and compares numbers by their last ten digits. Typed
 * and pasted characters alike go through press(), which returns the string unchanged for a key it
 * does not accept.
 */
#include "clientcore/features/phone/state/keypad_rules.h"

#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/utils/text_trim.h"

namespace velmora::phone::keypad {
namespace {

// Drops leading digits such as a country code: "15551234567" becomes "5551234567", while ten
// digits or fewer stay whole.
std::string lastTen(std::string digits) {
  if (digits.size() > 10) digits.erase(0, digits.size() - 10);
  return digits;
}

}  // namespace

bool isDialCharacter(char c) {
  return (c >= '0' && c <= '9') || c == '+' || c == '*' || c == '#' || c == ',' || c == ';';
}

std::string press(std::string number, std::string_view key) {
  if (key == "+") {
    if (!number.starts_with('+')) number.insert(number.begin(), '+');
    return number;
  }
  if (key.size() != 1 || !isDialCharacter(key.front())) return number;
  number.append(key);
  return number;
}

std::string backspace(std::string number) {
  if (!number.empty()) number.pop_back();
  return number;
}

std::string paste(std::string number, std::string_view pasted) {
  for (char c : pasted) {
    // A "+" in the middle still goes to the front: pasting "12+3" into an empty string gives
    // "+123".
    if (isDialCharacter(c)) number = press(std::move(number), std::string_view(&c, 1));
  }
  return number;
}

bool canCall(std::string_view number, bool hasEligibleCallerId) {
  return hasEligibleCallerId && PhoneNumberService::extractDigitsForRate(number).size() >= kMinimumCallDigits;
}

std::optional<std::string> contactName(std::string_view digits,
                                       const std::vector<KeypadSuggestion>& suggestions) {
  const std::string dialled = lastTen(std::string(digits));
  if (dialled.size() <= 6) return std::nullopt;
  for (const KeypadSuggestion& suggestion : suggestions) {
    if (!suggestion.contactId) continue;
    const std::string name = utils::trimmedCopy(suggestion.name);
    if (name.empty()) continue;
    // The two must be equal, so seven dialled digits don't match a ten-digit number that ends in
    // them.
    if (lastTen(PhoneNumberService::extractDigitsForRate(suggestion.number)) == dialled) return name;
  }
  return std::nullopt;
}

}  // namespace velmora::phone::keypad
