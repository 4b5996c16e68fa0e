/*
 * Decides whether a phone number is among the contacts by comparing digits alone.
 * checkAiNumberSaved picks the number and aiNumberIsSaved walks the two contact lists, stopping at
 * the first hit; digitsMatch holds the rule for both public functions.
 */
#include "clientcore/features/conversations/state/contact_check.h"

#include <string>

#include "clientcore/core/contacts/contacts_cache_service.h"
#include "clientcore/core/providers/numbers_providers.h"

namespace velmora::conversations {

namespace {

constexpr std::size_t kMinSuffixDigits = 7;

std::string digitsOf(std::string_view text) {
  std::string digits;
  for (char c : text)
    if (c >= '0' && c <= '9') digits += c;
  return digits;
}

bool endsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The shorter number needs seven digits before it may match as an ending, whichever side it is on:
// 5550123 matches 15550123, while 0123 matches only 0123. Equal numbers match at any length.
bool digitsMatch(const std::string& ai, const std::string& contact) {
  if (ai.empty() || contact.empty()) return false;
  if (ai == contact) return true;
  if (contact.size() >= kMinSuffixDigits && endsWith(ai, contact)) return true;
  return ai.size() >= kMinSuffixDigits && endsWith(contact, ai);
}

}  // namespace

bool phoneDigitsMatch(std::string_view aiNumber, std::string_view contactNumber) {
  return digitsMatch(digitsOf(aiNumber), digitsOf(contactNumber));
}

bool aiNumberIsSaved(std::string_view aiNumber, const ContactsCacheState& contacts) {
  const std::string ai = digitsOf(aiNumber);
  if (ai.empty()) return false;
  for (const ContactsCacheState::ContactList* list : {&contacts.contacts(), &contacts.serverContacts()}) {
    for (const CachedContact& contact : *list) {
      for (const std::string& number : contact.phoneNumbers()) {
        if (digitsMatch(ai, digitsOf(number))) return true;
      }
    }
  }
  return false;
}

namespace detail {

engine::Task<bool> checkAiNumberSaved(engine::Ref& ref) {
  const AINumbersData numbers = co_await ref.watchFuture(aiNumbersProvider);
  const auto number = numbers.defaultNumber();
  // Returns before the contacts are watched, so without a usable default number a change of the
  // contacts does not run this check again.
  if (!number || digitsOf(number->number).empty()) co_return false;
  const ContactsCacheState contacts = ref.watch(contactsCacheProvider);
  co_return aiNumberIsSaved(number->number, contacts);
}

}  // namespace detail

}  // namespace velmora::conversations
