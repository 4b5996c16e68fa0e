#pragma once

// RecipientSuggestion: one recipient offered while the user picks whom to text or call: why it is offered,
// the number its row stands for and the number handed on when it is chosen. The phone tab's recipient field
// fills them from the user's texts, calls and contacts; job creation fills them from its own sources.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

enum class RecipientMatchType {
  directNumber,  // the typed text itself, as a number
  name,          // a contact whose name holds the query
  phone,         // a contact found by its number
  recent,        // a recent conversation or call
};

struct RecipientSuggestion {
  std::string displayName;                // the row's title: a name, a formatted number or the send-to text
  std::string phone;                      // the number the row stands for (shown formatted, the avatar's)
  std::string value;                      // the number handed on when the row is chosen
  std::vector<std::string> phoneNumbers;  // every number of the contact; empty for other kinds
  std::optional<std::string> contactId;
  RecipientMatchType matchType = RecipientMatchType::recent;
  std::optional<std::string> detail;  // the row's second line, when its source sets one

  bool operator==(const RecipientSuggestion&) const = default;
};

// What tells two suggested numbers apart: the ASCII digits of `number`, the last 10 of them when there are
// more ("+1 (415) 555-0134" and "4155550134" meet).
inline std::string recipientNumberKey(std::string_view number) {
  std::string digits;
  for (const char c : number) {
    if (c >= '0' && c <= '9') digits.push_back(c);
  }
  return digits.size() > 10 ? digits.substr(digits.size() - 10) : digits;
}

}  // namespace velmora
