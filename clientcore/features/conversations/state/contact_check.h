#pragma once

// Whether the account's AI number is saved among the user's contacts: a step of the feed's first-use
// checklist. The default AI number (the first marked default, else the first) is compared by its digits
// with every number of the device contacts, then of the server contacts. Numbers written with or without the
// country code match: two numbers match when their digits are equal, or when one has at least 7 digits and
// the other's digits end with them (a four-digit extension never counts as the number).
//
//   const engine::AsyncValue<bool> saved = ref.watch(contactCheckProvider);
//   const bool done = saved.valueOrNull() && *saved.valueOrNull();

#include <string_view>

#include "clientcore/core/contacts/contacts_cache_state.h"
#include "engine/state/future_provider.h"

namespace velmora::conversations {

// The match rule over digits only (other characters are dropped first); false when either has no digits.
bool phoneDigitsMatch(std::string_view aiNumber, std::string_view contactNumber);

// True when a contact of `contacts` (device contacts first, then server contacts) has a number matching
// `aiNumber`.
bool aiNumberIsSaved(std::string_view aiNumber, const ContactsCacheState& contacts);

namespace detail {
engine::Task<bool> checkAiNumberSaved(engine::Ref& ref);
}  // namespace detail

// Waits for the AI numbers (loading until they arrive); false without a default number. Recomputed when the
// AI numbers or the contacts cache change; disposed when nothing watches it.
inline const engine::FutureProvider<bool> contactCheckProvider{
    "contactCheckProvider", detail::checkAiNumberSaved, engine::autoDispose};

}  // namespace velmora::conversations
