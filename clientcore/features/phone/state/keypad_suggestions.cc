/*
 * Lists numbers that contain the typed digits, contacts first and recent calls after them. Both
 * passes share one result and one set of keys, so a number already offered by a contact isn't
 * offered again from the call history. The provider reruns the search when the contacts or the
 * recents it watches change.
 */
#include "clientcore/features/phone/state/keypad_suggestions.h"

#include <unordered_set>

#include "clientcore/core/contacts/contacts_cache_service.h"
#include "clientcore/core/models/contacts/cached_contact.h"
#include "clientcore/features/phone/state/recents_notifier.h"

namespace velmora::phone {
namespace {

// The key under which two forms of a number count as one: "15551234567" and "5551234567" both give
// "5551234567".
std::string matchKey(const std::string& digits) {
  return digits.size() >= 10 ? digits.substr(digits.size() - 10) : digits;
}

std::string asciiDigits(std::string_view text) {
  std::string digits;
  for (char c : text)
    if (c >= '0' && c <= '9') digits.push_back(c);
  return digits;
}

}  // namespace

std::vector<KeypadSuggestion> keypadSuggestionsFor(std::string_view query, const ContactsCacheState& contacts,
                                                   const std::vector<CallHistoryItem>& recents) {
  std::vector<KeypadSuggestion> result;
  if (query.size() < 3) return result;
  std::unordered_set<std::string> seen;
  for (const auto* list : {&contacts.contacts(), &contacts.serverContacts()}) {
    for (const CachedContact& contact : *list) {
      // Leaves only the inner loop; the second list then stops at its first contact for the same
      // reason.
      if (result.size() >= kMaxContactSuggestions) break;
      const auto& numbers = contact.phoneNumbers();
      const auto matched = std::find_if(numbers.begin(), numbers.end(), [query](const std::string& number) {
        return number.find(query) != std::string::npos;
      });
      if (matched == numbers.end()) continue;
      if (!seen.insert(matchKey(*matched)).second) continue;
      const auto& entered = contact.originalPhoneNumbers();
      result.push_back(
          {contact.displayName(), entered.empty() ? *matched : entered.front(), *matched, contact.id()});
    }
  }
  for (const CallHistoryItem& call : recents) {
    if (result.size() >= kMaxSuggestions) break;
    const std::string& number = call.remoteNumber();
    if (number.empty()) continue;
    const std::string digits = asciiDigits(number);
    if (digits.find(query) == std::string::npos) continue;
    const std::string key = matchKey(digits);
    if (!seen.insert(key).second) continue;
    const auto& index = contacts.phoneToContact();
    // Names a caller whose contact the first pass left out, such as one past its limit; the index
    // is searched by the same key.
    const auto found = index.find(key);
    if (found != index.end()) {
      result.push_back({found->second.displayName(), number, digits, found->second.id()});
    } else {
      // The number stands in for the name, and the missing contact id makes contactName() pass
      // over the entry.
      result.push_back({number, number, digits, std::nullopt});
    }
  }
  return result;
}

const engine::ProviderFamily<std::vector<KeypadSuggestion>, std::string> keypadSuggestionsProvider{
    "keypadSuggestionsProvider",
    [](engine::Ref& ref, const std::string& query) {
      // Returning before the watches keeps a short query from depending on contacts or calls.
      if (query.size() < 3) return std::vector<KeypadSuggestion>{};
      const ContactsCacheState contacts = ref.watch(contactsCacheProvider);
      const engine::PagedListState<CallHistoryItem> recents = ref.watch(recentsProvider);
      return keypadSuggestionsFor(query, contacts, recents.items);
    },
    engine::autoDispose};

}  // namespace velmora::phone
