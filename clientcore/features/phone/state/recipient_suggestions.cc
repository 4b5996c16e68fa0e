/*
 * Builds the rows offered while a recipient is chosen, and gathers the data they come from. An
 * empty query lists recent texts and then calls; typed text lists matching contacts and then the
 * number itself. In both branches a set of number keys keeps one number from filling several rows.
 * The sources hold plain copies of the recent numbers and two lookup functions, so the rules work
 * without knowing the providers.
 */
#include "clientcore/features/phone/state/recipient_suggestions.h"

#include <algorithm>
#include <unordered_set>

#include "clientcore/core/contacts/contacts_cache_service.h"
#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/features/phone/state/messages_notifier.h"
#include "clientcore/features/phone/state/recents_notifier.h"

namespace velmora {
namespace {

constexpr std::size_t kRecentMessages = 5;
constexpr std::size_t kDefaultRows = 10;
constexpr std::size_t kContactRows = 8;
constexpr std::size_t kDirectNumberDigits = 7;

std::size_t asciiDigits(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }));
}

}  // namespace

std::vector<RecipientSuggestion> recipientSuggestions(const RecipientSources& sources,
                                                      const AppLocalizations& t, std::string_view query) {
  std::vector<RecipientSuggestion> list;
  std::unordered_set<std::string> taken;
  // Both recent lists share this row builder. An unset lookup is treated as no contact, because
  // calling an empty std::function would throw; the formatted number then serves as the name.
  const auto recent = [&](const std::string& number, std::string detail) {
    std::optional<CachedContact> contact =
        sources.contactForNumber ? sources.contactForNumber(number) : std::nullopt;
    list.push_back(
        {.displayName = contact ? contact->displayName() : PhoneNumberService::formatForDisplay(number),
         .phone = number,
         .value = number,
         .contactId = contact ? std::optional(contact->id()) : std::nullopt,
         .matchType = RecipientMatchType::recent,
         .detail = std::move(detail)});
  };
  if (query.empty()) {
    for (const std::string& phone : sources.conversations) {
      // The limit is tested before the number is marked as taken. A sixth conversation is
      // therefore not marked, and its number can still appear among the calls.
      if (list.size() >= kRecentMessages) break;
      if (!taken.insert(recipientNumberKey(phone)).second) continue;
      recent(phone, t.recipientRecentMessage());
    }
    for (const std::string& number : sources.recentCalls) {
      // The limit counts the message rows too: after 3 conversations up to 7 calls follow, after
      // none up to 10.
      if (list.size() >= kDefaultRows) break;
      if (number.empty() || !taken.insert(recipientNumberKey(number)).second) continue;
      recent(number, t.recipientRecentCall());
    }
    return list;
  }
  const std::string needle = contactLowerCase(query);
  const std::vector<CachedContact> found =
      sources.searchContacts ? sources.searchContacts(query) : std::vector<CachedContact>{};
  for (const CachedContact& contact : found) {
    // Rows are counted, not contacts read, so contacts skipped for a missing or repeated number do
    // not use up a place.
    if (list.size() >= kContactRows) break;
    // The number as originally entered is preferred; the other list is used when there is none.
    const std::string number = !contact.originalPhoneNumbers().empty()
                                   ? contact.originalPhoneNumbers().front()
                               : !contact.phoneNumbers().empty() ? contact.phoneNumbers().front()
                                                                 : "";
    if (number.empty() || !taken.insert(recipientNumberKey(number)).second) continue;
    // A match in the display name labels the row as a name match and shows the number as detail,
    // as the name alone does not tell which number will be used. Other hits are labelled as phone
    // matches without a detail.
    const bool byName = contactLowerCase(contact.displayName()).find(needle) != std::string::npos;
    list.push_back({.displayName = contact.displayName(),
                    .phone = number,
                    .value = number,
                    .phoneNumbers = contact.originalPhoneNumbers(),
                    .contactId = contact.id(),
                    .matchType = byName ? RecipientMatchType::name : RecipientMatchType::phone,
                    .detail = byName ? std::optional(PhoneNumberService::ltrIsolate(
                                           PhoneNumberService::formatForDisplay(number)))
                                     : std::nullopt});
  }
  // The typed number is added without consulting the taken keys or the contact limit, so it can be
  // a ninth row and can repeat a contact's number.
  if (std::optional<std::string> number = recipientFromSubmittedText(query)) {
    list.push_back({.displayName = t.recipientSendToNumber(PhoneNumberService::formatForDisplayLtr(*number)),
                    .phone = *number,
                    .value = *number,
                    .matchType = RecipientMatchType::directNumber});
  }
  return list;
}

std::optional<std::string> recipientFromSubmittedText(std::string_view text) {
  // Plus signs do not count towards the minimum: "+555-012" has 6 digits and gives nothing, while
  // "+555-0123" has 7 and gives "+5550123".
  if (asciiDigits(text) < kDirectNumberDigits) return std::nullopt;
  std::string kept;
  for (const char c : text) {
    if ((c >= '0' && c <= '9') || c == '+') kept.push_back(c);
  }
  return kept;
}

RecipientSources recipientSources(engine::ProviderContainer& container) {
  RecipientSources sources;
  for (const SMSConversation& conversation : container.read(messagesProvider).conversations)
    sources.conversations.push_back(conversation.phone);
  for (const CallHistoryItem& call : container.read(recentsProvider).items)
    sources.recentCalls.push_back(call.remoteNumber());
  ContactsCacheService& cache = container.read(contactsCacheProvider.notifier());
  // The search keeps a reference to the cache service and runs against it when called, so the
  // sources must not outlive that notifier.
  sources.searchContacts = [&cache](std::string_view query) { return cache.searchByNameOrPhone(query); };
  const ContactsCacheState state = container.read(contactsCacheProvider);
  // The state is captured by value, so number lookups keep answering from the contacts as they
  // stood when the sources were built. A number that yields no key has no contact.
  sources.contactForNumber = [state](std::string_view number) -> std::optional<CachedContact> {
    const std::optional<std::string> key = contactPhoneKey(number);
    if (!key) return std::nullopt;
    const auto found = state.phoneToContact().find(*key);
    if (found == state.phoneToContact().end()) return std::nullopt;
    return found->second;
  };
  return sources;
}

}  // namespace velmora
