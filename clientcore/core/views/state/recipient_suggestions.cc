/*
 * Turns a query and a set of sources into the rows of a recipient search. An empty query walks the
 * conversations and then the recent calls; any other query runs the contact search and then tries
 * the text itself as a number. Within one search a set of number keys, filled as rows are added,
 * keeps a number from taking two recent or two contact rows. The address book list and the
 * already-added check work on rows built earlier, and the last function fills the sources from the
 * contacts cache alone.
 */
#include "clientcore/core/views/state/recipient_suggestions.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "clientcore/core/contacts/contacts_cache_service.h"
#include "clientcore/core/i18n/phone_number_service.h"

namespace velmora {
namespace {

constexpr std::size_t kRecentMessages = 5;
constexpr std::size_t kDefaultRows = 10;
constexpr std::size_t kContactRows = 8;
constexpr std::size_t kAddressBookRows = 12;
// The threshold applies alike to the typed-number row and to a submitted text, since both go
// through recipientFromSubmittedText.
constexpr std::size_t kDirectNumberDigits = 7;

// Counts bytes, so digits of other scripts, which are multi-byte in UTF-8, do not count. "+1 (555)
// 12" gives 6.
std::size_t asciiDigits(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }));
}

// A contact's numbers as the user typed them, else as the cache normalised them.
const std::vector<std::string>& numbersOf(const CachedContact& contact) {
  // The result is a reference and not a copy, so the contact has to stay alive while it is used.
  return !contact.originalPhoneNumbers().empty() ? contact.originalPhoneNumbers() : contact.phoneNumbers();
}

}  // namespace

std::vector<RecipientSuggestion> recipientSuggestions(const RecipientSources& sources,
                                                      const AppLocalizations& t, std::string_view query,
                                                      RecipientPurpose purpose) {
  std::vector<RecipientSuggestion> list;
  // Holds the keys of the numbers already listed. A failed insert is what marks a number as a
  // duplicate.
  std::unordered_set<std::string> taken;
  const auto recent = [&](const std::string& number, std::string detail) {
    // The lookup may be unset, and calling an empty std::function throws, hence the test. Without
    // a contact the row shows the formatted number as its name.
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
      // The cap counts rows and not conversations read, so a duplicate among the first five lets
      // the sixth in.
      if (list.size() >= kRecentMessages) break;
      if (!taken.insert(recipientNumberKey(phone)).second) continue;
      recent(phone, t.recipientRecentMessage());
    }
    for (const std::string& number : sources.recentCalls) {
      // The limit covers both loops: after 2 conversations up to 8 calls fit, after 5 only 5.
      if (list.size() >= kDefaultRows) break;
      // The empty test comes first, so that an empty number never reaches the set. Numbers listed
      // as conversations are already in it and are skipped here.
      if (number.empty() || !taken.insert(recipientNumberKey(number)).second) continue;
      recent(number, t.recipientRecentCall());
    }
    return list;
  }
  const std::string needle = contactLowerCase(query);
  const std::vector<CachedContact> found =
      sources.searchContacts ? sources.searchContacts(query) : std::vector<CachedContact>{};
  for (const CachedContact& contact : found) {
    if (list.size() >= kContactRows) break;
    const std::vector<std::string>& numbers = numbersOf(contact);
    const std::string number = numbers.empty() ? std::string() : numbers.front();
    if (number.empty() || !taken.insert(recipientNumberKey(number)).second) continue;
    // Both sides are lowered by the same function, so "ANN" matches "Joanna" as a name. Without a
    // name match the row counts as found by phone and carries no detail, as its number would
    // otherwise be shown there.
    const bool byName = contactLowerCase(contact.displayName()).find(needle) != std::string::npos;
    list.push_back(
        {.displayName = contact.displayName(),
         .phone = number,
         .value = number,
         .phoneNumbers = purpose == RecipientPurpose::job ? numbers : contact.originalPhoneNumbers(),
         .contactId = contact.id(),
         .matchType = byName ? RecipientMatchType::name : RecipientMatchType::phone,
         .detail = byName ? std::optional(
                                PhoneNumberService::ltrIsolate(PhoneNumberService::formatForDisplay(number)))
                          : std::nullopt});
  }
  // Neither the contact cap nor the set of taken keys applies to this row: with 8 contacts found,
  // the typed number becomes the ninth.
  if (std::optional<std::string> number = recipientFromSubmittedText(query)) {
    const std::string shown = PhoneNumberService::formatForDisplayLtr(*number);
    list.push_back({.displayName = purpose == RecipientPurpose::job ? t.recipientUseNumber(shown)
                                                                    : t.recipientSendToNumber(shown),
                    .phone = *number,
                    .value = *number,
                    .matchType = RecipientMatchType::directNumber});
  }
  return list;
}

std::optional<std::string> recipientFromSubmittedText(std::string_view text) {
  // "+1 (555) 010-2030" has 11 digits and gives "+15550102030"; "555-010" has 6 and gives nothing.
  if (asciiDigits(text) < kDirectNumberDigits) return std::nullopt;
  std::string kept;
  for (const char c : text) {
    if ((c >= '0' && c <= '9') || c == '+') kept.push_back(c);
  }
  return kept;
}

std::vector<RecipientSuggestion> recipientContactChoices(
    const std::vector<CachedContact>& addressBook, const std::vector<RecipientSuggestion>& suggestions) {
  // One entry per id, in the place its first entry took, holding its last.
  std::vector<const CachedContact*> unique;
  // Maps a contact id to its index in `unique`. For the ids A, B, A the result is the second A,
  // then B.
  std::unordered_map<std::string, std::size_t> placeOf;
  for (const CachedContact& contact : addressBook) {
    // The size is taken before the push, so it is the index the new entry will get. For a known
    // id, emplace changes nothing and returns the existing place.
    const auto [place, added] = placeOf.emplace(contact.id(), unique.size());
    if (added) {
      unique.push_back(&contact);
    } else {
      unique[place->second] = &contact;
    }
  }
  std::vector<RecipientSuggestion> list;
  for (const CachedContact* contact : unique) {
    // Counted on finished rows, so contacts without a number do not use up the limit.
    if (list.size() >= kAddressBookRows) break;
    const std::vector<std::string>& numbers = numbersOf(*contact);
    if (numbers.empty()) continue;
    list.push_back({.displayName = contact->displayName(),
                    .phone = numbers.front(),
                    .value = numbers.front(),
                    .phoneNumbers = numbers,
                    .contactId = contact->id(),
                    .matchType = RecipientMatchType::name});
  }
  for (const RecipientSuggestion& one : suggestions) {
    // These rows come on top of the address book limit: 12 contacts and 10 recent rows make 22.
    if (one.matchType == RecipientMatchType::recent) list.push_back(one);
  }
  return list;
}

bool recipientAlreadyAdded(const RecipientSuggestion& suggestion,
                           const std::vector<std::string>& recipients) {
  std::unordered_set<std::string> present;
  for (const std::string& phone : recipients) present.insert(contactDigits(phone));
  // Falling back to the value keeps the list from being empty, for which all_of would answer true.
  const std::vector<std::string> numbers =
      suggestion.phoneNumbers.empty() ? std::vector<std::string>{suggestion.value} : suggestion.phoneNumbers;
  return std::all_of(numbers.begin(), numbers.end(), [&](const std::string& number) {
    const std::string digits = contactDigits(number);
    // A number without digits never counts as added, even if a recipient without digits put an
    // empty key into the set.
    return !digits.empty() && present.count(digits) > 0;
  });
}

RecipientSources contactsCacheRecipientSources(engine::ProviderContainer& container) {
  RecipientSources sources;
  ContactsCacheService& cache = container.read(contactsCacheProvider.notifier());
  // Holds the cache by reference, so the cache must outlive the sources; each search asks the
  // cache as it is at that moment.
  sources.searchContacts = [&cache](std::string_view query) { return cache.searchByNameOrPhone(query); };
  const ContactsCacheState state = container.read(contactsCacheProvider);
  // Keeps its own state object, so the lookup still works after this function returns and does not
  // follow later changes of the provider.
  sources.contactForNumber = [state](std::string_view number) -> std::optional<CachedContact> {
    const std::optional<std::string> key = contactPhoneKey(number);
    if (!key) return std::nullopt;
    const auto found = state.phoneToContact().find(*key);
    if (found == state.phoneToContact().end()) return std::nullopt;
    return found->second;
  };
  // The order matters to recipientContactChoices, where a later entry wins: a server contact
  // replaces a device contact with the same id. Conversations and recent calls stay empty here, so
  // an empty query yields no rows.
  sources.addressBook = state.contacts();
  sources.addressBook.insert(sources.addressBook.end(), state.serverContacts().begin(),
                             state.serverContacts().end());
  return sources;
}

}  // namespace velmora
