#pragma once

// Who the user may be dialling while they type: contacts whose numbers contain the digits (device contacts,
// then the service's, at most 5), then numbers of recent calls (up to 8 in all), each number once by its
// last ten digits. keypadSuggestionsProvider(digits) holds them for one digit string and follows the
// contacts cache and the recents, so the keypad's suggestion line and its contact name share one list.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/contacts/contacts_cache_state.h"
#include "clientcore/features/phone/records/call_history_item.h"
#include "engine/state/provider.h"
#include "engine/state/provider_family.h"

namespace velmora::phone {

struct KeypadSuggestion {
  std::string name;           // the contact's name; for a call of nobody known, its number as recorded
  std::string displayNumber;  // the contact's first number as entered; the call's number as recorded
  std::string number;         // the matched number, digits only: what choosing it dials
  std::optional<std::string> contactId;

  bool operator==(const KeypadSuggestion&) const = default;
};

inline constexpr std::size_t kMaxContactSuggestions = 5;
inline constexpr std::size_t kMaxSuggestions = 8;

// The suggestions for the digit string `query`, best first; none below three digits.
std::vector<KeypadSuggestion> keypadSuggestionsFor(std::string_view query, const ContactsCacheState& contacts,
                                                   const std::vector<CallHistoryItem>& recents);

// The suggestions of one digit string (auto-dispose: a member nobody watches goes at the end of the turn).
extern const engine::ProviderFamily<std::vector<KeypadSuggestion>, std::string> keypadSuggestionsProvider;

}  // namespace velmora::phone
