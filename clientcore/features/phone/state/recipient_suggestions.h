#pragma once

// The rules of the recipient field of a new text conversation. With nothing typed it offers up to 5 recent
// text conversations and then recent calls, 10 rows in all, each number once (a number both texted and called
// is a recent message). With text it offers up to 8 contacts found by name or number (two contacts with one
// number once, the first winning) and, from 7 digits on, the typed number itself, last. The sources are read
// once per search; the phone tab's come from recipientSources.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/models/cached_contact.h"
#include "clientcore/core/models/recipient_suggestion.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/state/provider_container.h"

namespace velmora {

struct RecipientSources {
  std::vector<std::string> conversations;  // the numbers of the text conversations, in list order
  std::vector<std::string> recentCalls;    // the other party of each recent call, in list order
  // The contacts cache's search: at most 10 contacts for a query, name matches first.
  std::function<std::vector<CachedContact>(std::string_view query)> searchContacts;
  // The contact the cache's phone index holds for a number, if any.
  std::function<std::optional<CachedContact>(std::string_view number)> contactForNumber;
};

// The suggestions for `query` (trimmed by the caller; empty: the recent ones).
std::vector<RecipientSuggestion> recipientSuggestions(const RecipientSources& sources,
                                                      const AppLocalizations& texts, std::string_view query);

// The number a submitted text selects: with at least 7 ASCII digits, the text reduced to its ASCII digits
// and "+" signs; otherwise none.
std::optional<std::string> recipientFromSubmittedText(std::string_view text);

// The phone tab's sources: the messages state, the recents and the contacts cache, as they stand now.
RecipientSources recipientSources(engine::ProviderContainer& container);

}  // namespace velmora
