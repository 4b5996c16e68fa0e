#pragma once

// UserScopedResets: the ordered registry of the per-user caches that a new signed-in stretch drops. Each
// subsystem owns its providers and its ResetSet; the start-up registers every set into the slot of its
// owner, and resetUserScopedProviders invalidates them slot by slot in the fixed order below (within a
// slot, in the order they were registered), so the order does not depend on the order of registration.
// The shell calls it whenever the route leaves the authentication screens.
//
//   resets.add(UserScopeSlot::accountState, shellAccountState);   // profile, AI numbers, ... (the shell)
//   resets.add(UserScopeSlot::jobsList, jobsListReset);            // the calling jobs feature
//   resetUserScopedProviders(container, resets);

#include <array>
#include <cstddef>
#include <vector>

#include "engine/state/provider_container.h"
#include "engine/state/reset_set.h"

namespace velmora {

// In the order they are reset; each is a run of providers of one owner.
enum class UserScopeSlot : std::size_t {
  accountState,      // shell: profile, AI numbers, security code status, subscriptions, wallet availability
  callStartRefusal,  // billing: the last call-start refusal
  refusedCallerId,   // phone: the caller id refused at the last call start
  numbersAndFeeds,   // shell: store adapter, registered numbers, history, conversations, actions, actors
  jobsList,          // calling jobs: the jobs list
  changeMarkers,     // shell: the last changed job id and action marker
  actionsSearch,     // actions: the action search
  conversationsSearch,   // conversations: the conversation search
  calendar,              // calendar: the calendar state
  selectedAction,        // actions and calendar: the item each shows beside its list
  selectedConversation,  // conversations: the selected conversation
  phoneLists,            // phone: messages, recents, contacts, contacts cache
  receptionists,         // AI receptionists: the receptionists, one by id or number, recording opt-outs
  integrations,          // integrations: the MCP servers, the API keys and the OAuth grants
  liveCalls,             // calls: the live transcripts of calls
};
inline constexpr std::size_t kUserScopeSlotCount = static_cast<std::size_t>(UserScopeSlot::liveCalls) + 1;

class UserScopedResets {
 public:
  // Keeps a copy of the set (its entries point at the global providers).
  void add(UserScopeSlot slot, const engine::ResetSet& set);
  // Invalidates every registered set in slot order.
  void run(engine::ProviderContainer& container) const;

 private:
  std::array<std::vector<engine::ResetSet>, kUserScopeSlotCount> slots_;
};

void resetUserScopedProviders(engine::ProviderContainer& container, const UserScopedResets& resets);

}  // namespace velmora
