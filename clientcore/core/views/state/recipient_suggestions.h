#pragma once

// The rules of a recipient search: the "to" field of a new text conversation and the recipients page of a
// new calling job offer the same rows. With nothing typed they offer up to 5 recent text conversations and
// then recent calls, 10 rows in all, each number once (a number both texted and called is a recent
// message). With text they offer up to 8 contacts found by name or number (two contacts with one number
// once, the first winning) and, from 7 digits on, the typed number itself, last. The sources are read once
// per search.
//
// A job's recipients page also lists the address book under an empty field (recipientContactChoices) and
// marks the rows whose every number is already a recipient (recipientAlreadyAdded).

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/models/contacts/cached_contact.h"
#include "clientcore/core/models/contacts/recipient_suggestion.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/state/provider.h"
#include "engine/state/provider_container.h"

namespace velmora {

// Who searches: a text conversation offers to "Send to" a typed number and lists a contact's numbers as the
// contact stores them; a calling job offers to "Use" it and falls back to the contact's normalised numbers
// when none is stored as typed.
enum class RecipientPurpose { message, job };

struct RecipientSources {
  std::vector<std::string> conversations;  // the numbers of the text conversations, in list order
  std::vector<std::string> recentCalls;    // the other party of each recent call, in list order
  // The contacts cache's search: at most 10 contacts for a query, name matches first.
  std::function<std::vector<CachedContact>(std::string_view query)> searchContacts;
  // The contact the cache's phone index holds for a number, if any.
  std::function<std::optional<CachedContact>(std::string_view number)> contactForNumber;
  // The cached device contacts followed by the cached server contacts.
  std::vector<CachedContact> addressBook;
};

// The suggestions for `query` (trimmed by the caller; empty: the recent ones).
std::vector<RecipientSuggestion> recipientSuggestions(const RecipientSources& sources,
                                                      const AppLocalizations& texts, std::string_view query,
                                                      RecipientPurpose purpose = RecipientPurpose::message);

// The number a submitted text selects: with at least 7 ASCII digits, the text reduced to its ASCII digits
// and "+" signs; otherwise none.
std::optional<std::string> recipientFromSubmittedText(std::string_view text);

// What a job's recipients page lists under an empty field: the address book, one row per contact id (a later
// entry with the same id replaces the earlier one in its place), only contacts with a number, at most 12;
// then the recent rows of `suggestions`.
std::vector<RecipientSuggestion> recipientContactChoices(const std::vector<CachedContact>& addressBook,
                                                         const std::vector<RecipientSuggestion>& suggestions);

// Every number of the row (its contact's numbers, else the number it hands on), compared by digits only, is
// one of `recipients`.
bool recipientAlreadyAdded(const RecipientSuggestion& suggestion, const std::vector<std::string>& recipients);

// The sources the contacts cache alone gives: its search, its phone index and its contacts, as they stand.
RecipientSources contactsCacheRecipientSources(engine::ProviderContainer& container);

// The sources of a recipient search outside the phone tab. The start-up hands in the phone tab's (texts and
// calls besides the contacts); without it (tests of other features) only the contacts cache is searched.
using RecipientSourcesReader = std::function<RecipientSources(engine::ProviderContainer&)>;
inline const engine::Provider<RecipientSourcesReader> recipientSourcesProvider{
    "recipientSourcesProvider",
    [](engine::Ref&) { return RecipientSourcesReader(&contactsCacheRecipientSources); }};

}  // namespace velmora
