#pragma once

// The keypad's rules of entry, without a widget: what a key, a delete or a paste makes of the dial string,
// when a call may start, and the contact name shown once the whole number matches a contact.
//
// The dial string holds only ASCII digits, "+", "*", "#" and the touch-tone separators "," and ";". A "+"
// only ever stands first. Pasted text keeps only those characters (letters, spaces, brackets, dashes and
// bidirectional controls are dropped), each appended as if typed, so nothing reaches the call as pasted.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/features/phone/state/keypad_suggestions.h"

namespace velmora::phone::keypad {

// Digits needed before the call button turns on.
inline constexpr std::size_t kMinimumCallDigits = 6;
// Digits from which suggestions are offered, and from which a contact name is looked for.
inline constexpr std::size_t kSuggestionDigits = 3;
inline constexpr std::size_t kContactNameDigits = 7;

// `number` after the key `key` ("0".."9", "*", "#", "+", "," or ";"). "+" puts a "+" in front once.
std::string press(std::string number, std::string_view key);
// `number` without its last character.
std::string backspace(std::string number);
// `number` with the dial characters of `pasted` appended, each as press() would.
std::string paste(std::string number, std::string_view pasted);
// Whether `c` is a character of a dial string.
bool isDialCharacter(char c);

// Whether a call may start: an eligible caller id and at least kMinimumCallDigits digits before the tail.
bool canCall(std::string_view number, bool hasEligibleCallerId);

// The name of the contact whose number's last ten digits are the dialled digits' last ten (at least seven
// dialled), from `suggestions` of those digits; numbers known only from recent calls give none.
std::optional<std::string> contactName(std::string_view digits,
                                       const std::vector<KeypadSuggestion>& suggestions);

}  // namespace velmora::phone::keypad
